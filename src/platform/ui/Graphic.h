// UI graphics on a canvas: images (sprite, colour, fill, alpha) and rich-text labels. A graphic fills the
// rectangle of its object's RectTransform.
#pragma once

#include <string>

#include "platform/content/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Sprite.h"

namespace platform {

template <class T>
class TypeBuilder;

class Graphic : public Component {
public:
    static void Describe(TypeBuilder<Graphic>& t);

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float alpha() const { return color_.a * crossFadeAlpha_; }  // what is drawn: colour alpha x cross-fade alpha
    // Fades the drawn alpha (not the colour) to `target` over `duration` seconds, of game time or unscaled.
    // On a graphic that is not active and enabled, the alpha is `target` at once.
    void CrossFadeAlpha(float target, float duration, bool ignoreTimeScale);
    float crossFadeAlpha() const { return crossFadeAlpha_; }
    void SetCrossFadeAlpha(float a) {
        crossFadeAlpha_ = a;
        fadeDuration_ = 0;
    }

    void Update() override;

protected:
    Color color_ = Color::White();
    float crossFadeAlpha_ = 1;
    float fadeFrom_ = 1, fadeTo_ = 1, fadeDuration_ = 0, fadeElapsed_ = 0;
    bool fadeUnscaled_ = false;
};

class Image : public Graphic {
public:
    static void Describe(TypeBuilder<Image>& t);

    Sprite* sprite() const { return sprite_.get(); }
    void SetSprite(const AssetRef<Sprite>& s) { sprite_ = s; }
    const AssetRef<Sprite>& spriteRef() const { return sprite_; }
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f);             // clamped to 0..1
    bool filled() const { return filled_; }  // drawn horizontally filled up to fillAmount

private:
    AssetRef<Sprite> sprite_;
    float fillAmount_ = 1;
    bool filled_ = false;
};

// A rich-text label: the text may hold tags such as <sprite="name", index=0>, <color=#RRGGBB>...</color>,
// <b>...</b> and <size=N>...</size>, drawn by the renderer; the stored text keeps them as written.
class Text : public Graphic {
public:
    static void Describe(TypeBuilder<Text>& t);

    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    float fontSize() const { return fontSize_; }
    const std::string& alignment() const { return alignment_; }  // left, center, right
    bool oneLine() const { return oneLine_; }  // never wrapped: drawn smaller when wider than its rectangle

private:
    std::string text_;
    float fontSize_ = 36;
    std::string alignment_ = "center";
    bool oneLine_ = false;
};

// Formats "{0}" / "{1}" placeholders with the given arguments, as the game's labels do.
std::string Format(std::string_view pattern, std::string_view arg0, std::string_view arg1 = {});

void RegisterUITypes();

}  // namespace platform
