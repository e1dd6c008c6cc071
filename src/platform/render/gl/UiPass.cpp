/*
 * Draws the canvas and a dimmed text overlay through one shared font, batch and painter. Init has
 * to succeed first, since it creates the painter that the drawing calls and SetPictures use.
 * Layout stores the canvas elements, and DrawCanvas later paints that stored list, so Layout comes
 * first. Both drawing calls open the batch, add quads back to front, close it and then add its
 * counts to the running totals.
 */
#include "platform/render/gl/UiPass.h"

#include "platform/core/GameObject.h"

namespace platform::gl {

bool UiPass::Init(const std::vector<std::filesystem::path>& fontFiles, std::string& error) {
    std::string fontErrors;
    bool fontLoaded = false;
    // The first font that loads is used. Messages from earlier failures are joined with "; " and
    // reported only when no file loads.
    for (const auto& file : fontFiles) {
        std::string e;
        if (font_.Load(file, e)) {
            fontLoaded = true;
            break;
        }
        fontErrors += (fontErrors.empty() ? "" : "; ") + e;
    }
    if (!fontLoaded) {
        error = "no UI font could be loaded" + (fontErrors.empty() ? std::string() : ": " + fontErrors);
        return false;
    }
    if (!batch_.Init(error)) return false;
    batch_.SetAtlas(font_.atlas(), font_.atlasWidth(), font_.atlasHeight());
    // Glyphs baked while the quads were added reach the texture before the quads are drawn.
    batch_.beforeDraw = [this] {
        // The callback captures this, so the object must stay at the same address once Init has
        // run.
        int first = 0, rows = 0;
        if (font_.TakeChangedRows(first, rows)) batch_.UpdateAtlasRows(font_.atlas(), first, rows);
    };
    painter_ = std::make_unique<UiPainter>(batch_, font_);
    return true;
}

void UiPass::Release() {
    // The painter holds a reference to the batch, so it goes first.
    painter_.reset();
    batch_.Release();
}

void UiPass::SetPictures(const PictureAtlas* pictures) {
    painter_->SetPictures(pictures);
    // Texture 0 makes the batch skip picture quads.
    batch_.SetPictures(pictures ? pictures->texture() : 0);
}

void UiPass::Count() {
    quads_ += batch_.quads();
    drawCalls_ += batch_.drawCalls();
}

void UiPass::Layout(const GameObject* canvas, const CanvasMetrics& metrics) {
    // A null canvas leaves the list empty, so no elements of an earlier canvas linger.
    elements_.clear();
    if (canvas) LayoutCanvas(*canvas, metrics, elements_);
}

void UiPass::DrawCanvas(const GameObject* canvas, AssetDatabase* assets, int width, int height,
                        const CanvasMetrics& metrics, const InsetBackdrop* inset) {
    painter_->SetAssets(assets);
    batch_.Begin(width, height);
    if (canvas) {
        const Vector3 origin = canvas->transform().position();
        for (const CanvasElement& e : elements_) painter_->DrawElement(e, metrics, origin);
    }
    if (inset) {
        // Added after the canvas elements, so the inset covers them.
        const Affine2& frame = inset->frame;
        UiQuad backdrop;
        backdrop.min = inset->min;
        backdrop.max = inset->max;
        backdrop.color = inset->color;
        backdrop.color.a *= inset->alpha;
        backdrop.radius = 14;
        backdrop.gradient = 0.18f;
        batch_.Add(frame, backdrop);
        // A soft pool of shade where the object stands: the inset has no floor to catch a shadow.
        UiQuad pool;
        pool.kind = UiKind::Ellipse;
        pool.min = {inset->feet.x - 70, inset->feet.y - 14};
        pool.max = {inset->feet.x + 70, inset->feet.y + 14};
        pool.softness = 12;
        pool.color = {0, 0, 0, 0.45f * inset->alpha};
        batch_.Add(frame, pool);
    }
    batch_.End();
    Count();
}

void UiPass::DrawOverlay(const std::string& text, int width, int height, const CanvasMetrics& metrics) {
    const Affine2 frame = Affine2::Translate(metrics.centre) * Affine2::Scale({metrics.scale, metrics.scale});
    batch_.Begin(width, height);
    UiQuad dim;
    // The frame's origin is the centre of the canvas, so half the visible size each way covers it
    // all.
    dim.min = metrics.visible * -0.5f;
    dim.max = metrics.visible * 0.5f;
    dim.color = {0.04f, 0.05f, 0.08f, 0.62f};
    batch_.Add(frame, dim);
    const auto nl = text.find('\n');
    // The first line is the large title and the rest goes below it, smaller. Without a newline,
    // substr takes the whole text.
    painter_->DrawText(frame, {-600, 10}, {600, 110}, text.substr(0, nl), 72, TextAlign::Center, Color::White());
    if (nl != std::string::npos)
        painter_->DrawText(frame, {-600, -70}, {600, -10}, text.substr(nl + 1), 30, TextAlign::Center,
                           {0.85f, 0.88f, 0.95f, 1});
    batch_.End();
    Count();
}

}  // namespace platform::gl
