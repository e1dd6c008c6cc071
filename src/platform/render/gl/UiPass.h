// The UI pass: the canvas's images, labels and effects over the world, the inset's backdrop, and the dimmed
// overlay (the pause screen), all through one batch.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/CanvasLayout.h"
#include "platform/render/gl/Font.h"
#include "platform/render/gl/UiBatch.h"
#include "platform/render/gl/UiPainter.h"

namespace platform {
class AssetDatabase;
class GameObject;
}  // namespace platform

namespace platform::gl {

// The backdrop of a 3D inset on the canvas: the rectangle of its frame element, in that element's units.
struct InsetBackdrop {
    Affine2 frame;
    Vector2 min{}, max{};
    Color color;
    float alpha = 1;  // the frame's canvas groups' alpha
    Vector2 feet{};   // where the inset's object stands, for its pool of shade
};

class UiPass {
public:
    // Loads the first font of `fontFiles` that loads; false with a reason when none does.
    bool Init(const std::vector<std::filesystem::path>& fontFiles, std::string& error);
    void Release();

    // Lays the canvas out at `metrics` for this frame (before DrawCanvas, which draws this layout).
    void Layout(const GameObject* canvas, const CanvasMetrics& metrics);
    const std::vector<CanvasElement>& elements() const { return elements_; }  // valid for this frame
    // The canvas as laid out, then the inset's backdrop when there is one.
    void DrawCanvas(const GameObject* canvas, AssetDatabase* assets, int width, int height,
                    const CanvasMetrics& metrics, const InsetBackdrop* inset);
    // `text` dimmed over everything: a heading, and a smaller second line after a line break.
    void DrawOverlay(const std::string& text, int width, int height, const CanvasMetrics& metrics);

    void SetPictures(const PictureAtlas* pictures);  // the pictures sprites may show; may be null

    int quads() const { return quads_; }
    int drawCalls() const { return drawCalls_; }
    void ResetCounts() { quads_ = drawCalls_ = 0; }

private:
    void Count();
    Font font_;
    UiBatch batch_;
    std::unique_ptr<UiPainter> painter_;
    std::vector<CanvasElement> elements_;
    int quads_ = 0, drawCalls_ = 0;
};

}  // namespace platform::gl
