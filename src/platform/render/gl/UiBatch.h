// The UI's one batch: every canvas quad of a frame (rounded rectangles, ellipses, rings, glyphs, soft discs) in
// painter's order, drawn with one shader and as few draw calls as the buffer allows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/render/CanvasLayout.h"
#include "platform/render/gl/Buffers.h"
#include "platform/render/gl/Programs.h"

namespace platform::gl {

enum class UiKind { Rect = 0, Ellipse = 1, Glyph = 2, Disc = 3, Ring = 4, Picture = 5 };

// How one quad is drawn. Coordinates are in the frame's own units; the frame maps them to window pixels.
struct UiQuad {
    UiKind kind = UiKind::Rect;
    Vector2 min{}, max{};  // the quad's rectangle
    Color color = Color::White();
    float radius = 0;          // Rect: corner radius; Ring: line thickness
    float softness = 0;        // Rect, Ellipse: width of a soft edge (0: one pixel of anti-aliasing)
    float gradient = 0;        // Rect, Ellipse: the top is this much lighter and the bottom this much darker
    float fillEdge = 1e30f;    // nothing right of this x is drawn (a horizontally filled image)
    float clipBelow = -1e30f;  // nothing below this y is drawn
    Vector2 uvMin{}, uvMax{};  // Glyph, Picture: atlas coordinates at min and max
    float threshold = 0.5f;    // Glyph: the distance value of the edge (lower is bolder)
};

class UiBatch {
public:
    bool Init(std::string& error);
    void Release();
    void SetAtlas(const std::vector<uint8_t>& pixels, int width, int height);          // one byte per texel
    void UpdateAtlasRows(const std::vector<uint8_t>& pixels, int firstRow, int rows);  // of the whole atlas's pixels
    std::function<void()> beforeDraw;                          // runs before the quads added so far are drawn
    void SetPictures(GLuint texture) { pictures_ = texture; }  // the picture atlas; premultiplied RGBA

    void Begin(int width, int height);  // window pixels
    void Add(const Affine2& frame, const UiQuad& quad);
    void End();  // draws what was added since Begin, in order

    int quads() const { return quadsThisFrame_; }
    int drawCalls() const { return drawCalls_; }

private:
    void Flush();

    // Glyphs and shapes have programs of their own; the quads are drawn in order, a run per program change.
    enum { kShapes = 0, kGlyphs = 1, kPictures = 2, kPrograms = 3 };
    struct Run {
        int program = kShapes;
        int first = 0;  // quad index in the buffer
        int quads = 0;
    };
    Program programs_[kPrograms];
    std::vector<Run> runs_;
    GLint uScreen_[kPrograms] = {-1, -1, -1}, uAtlas_[kPrograms] = {-1, -1, -1}, uPictures_ = -1;
    GLuint pictures_ = 0;
    GLuint vao_ = 0, ibo_ = 0, atlas_ = 0;
    int atlasWidth_ = 0;
    StreamBuffer vbo_;
    std::vector<float> vertices_;
    int width_ = 1, height_ = 1;
    int quadsThisFrame_ = 0, drawCalls_ = 0;
};

}  // namespace platform::gl
