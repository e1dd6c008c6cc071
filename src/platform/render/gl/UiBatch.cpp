// The UI batch: quads are expanded to vertices on the CPU (frames may rotate and scale them) and shaded by
// distance functions in one fragment shader (ui.frag), so corners, circles and glyph edges stay smooth at any size.
#include "platform/render/gl/UiBatch.h"

#include <algorithm>

namespace platform::gl {
namespace {

constexpr int kFloatsPerVertex = 20;  // position, local, centre, half size, uv, colour, params, style
// Four vertices a quad make 32768 vertices, so the highest index is 32767 and fits uint16_t.
// Raising this past 16384 would wrap the indices built in Init.
constexpr int kMaxQuads = 8192;       // per draw call; 16-bit indices

}  // namespace

bool UiBatch::Init(std::string& error) {
    // The three programs share one pair of sources and differ only in the define, so a change to
    // either shader reaches all of them.
    if (!programs_[kShapes].Build("UI shapes", "ui.vert", "ui.frag", error, "#define SHAPES\n")) return false;
    if (!programs_[kGlyphs].Build("UI glyphs", "ui.vert", "ui.frag", error, "#define GLYPHS\n")) return false;
    if (!programs_[kPictures].Build("UI pictures", "ui.vert", "ui.frag", error, "#define PICTURES\n")) return false;
    uPictures_ = programs_[kPictures].Uniform("uPictures");
    // Uniform locations belong to a linked program, so they are looked up after Build and kept per
    // program.
    for (int p = 0; p < kPrograms; ++p) {
        uScreen_[p] = programs_[p].Uniform("uScreen");
        uAtlas_[p] = programs_[p].Uniform("uAtlas");
    }
    glGenVertexArrays(1, &vao_);
    vbo_.Init();
    glGenBuffers(1, &ibo_);
    // The vertex array records the attribute layout together with the buffer bound at each
    // glVertexAttribPointer call, so vbo_ has to be bound before the loop.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    // The sizes add up to kFloatsPerVertex, and their order must match the float array in Add. The
    // byte offsets come out as 0, 8, 16, 24, 32, 40, 56 and 72, with a stride of 80.
    const int sizes[] = {2, 2, 2, 2, 2, 4, 4, 2};
    size_t offset = 0;
    for (GLuint i = 0; i < 8; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        offset += static_cast<size_t>(sizes[i]) * sizeof(float);
    }
    std::vector<uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    for (int q = 0; q < kMaxQuads; ++q) {
        // Quad 1 starts at vertex 4 and gets the indices 4, 5, 6 and 4, 6, 7: two triangles
        // sharing a diagonal.
        const auto b = static_cast<uint16_t>(q * 4);
        indices.insert(indices.end(), {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b,
                                       static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)});
    }
    // The element buffer binding is part of the vertex array, so this happens while vao_ is still
    // bound; Flush then binds only vao_.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    glGenTextures(1, &atlas_);
    return true;
}

void UiBatch::Release() {
    for (Program& p : programs_) p.Release();
    if (vao_) glDeleteVertexArrays(1, &vao_);
    vbo_.Release();
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (atlas_) glDeleteTextures(1, &atlas_);
    // Zeroed names make a second Release skip these deletions.
    vao_ = ibo_ = atlas_ = 0;
}

void UiBatch::SetAtlas(const std::vector<uint8_t>& pixels, int width, int height) {
    // UpdateAtlasRows relies on this width both for its row stride and for the width it uploads.
    atlasWidth_ = width;
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // Rows are tightly packed single bytes; the default alignment of 4 would misread widths that
    // are not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void UiBatch::UpdateAtlasRows(const std::vector<uint8_t>& pixels, int firstRow, int rows) {
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The pointer is moved to the first changed row: row 3 of an atlas 1024 wide starts at byte
    // 3072.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, atlasWidth_, rows, GL_RED, GL_UNSIGNED_BYTE,
                    pixels.data() + static_cast<size_t>(firstRow) * static_cast<size_t>(atlasWidth_));
}

void UiBatch::Begin(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    vertices_.clear();
    runs_.clear();
    quadsThisFrame_ = 0;
    drawCalls_ = 0;
}

void UiBatch::Add(const Affine2& frame, const UiQuad& q) {
    if (q.color.a <= 0.002f) return;
    // A full buffer is drawn at once and emptied, so painter's order survives and indices start
    // again at 0.
    if (vertices_.size() / (kFloatsPerVertex * 4) >= static_cast<size_t>(kMaxQuads)) Flush();
    // Rounded and soft shapes reach a little past their rectangle for the soft edge; glyphs stay exact.
    const float pad = q.kind == UiKind::Glyph || q.kind == UiKind::Picture ? 0.0f : q.softness;
    const Vector2 lo{q.min.x - pad, q.min.y - pad}, hi{q.max.x + pad, q.max.y + pad};
    // Taken from the rectangle without padding: the pad only widens the covered area, not the
    // shape itself.
    const Vector2 centre = (q.min + q.max) * 0.5f;
    const Vector2 half = (q.max - q.min) * 0.5f;
    const Vector2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    const Vector2 uvs[4] = {
        {q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMin.x, q.uvMax.y}};
    const float kind = static_cast<float>(static_cast<int>(q.kind));
    const float edge = q.kind == UiKind::Glyph ? q.threshold : q.softness;
    for (int i = 0; i < 4; ++i) {
        // Only the position goes through the frame. Local coordinates, centre, half size, radius
        // and edges stay in the frame's units.
        const Vector2 p = frame.Apply(corners[i]);
        const float v[kFloatsPerVertex] = {p.x,       p.y,        corners[i].x, corners[i].y, centre.x,
                                           centre.y,  half.x,     half.y,       uvs[i].x,     uvs[i].y,
                                           q.color.r, q.color.g,  q.color.b,    q.color.a,    kind,
                                           q.radius,  q.fillEdge, edge,         q.gradient,   q.clipBelow};
        vertices_.insert(vertices_.end(), v, v + kFloatsPerVertex);
    }
    const int program = q.kind == UiKind::Glyph ? kGlyphs : q.kind == UiKind::Picture ? kPictures : kShapes;
    // The quad is already in the buffer, hence the minus 1. Three shapes, two glyphs and a shape
    // give runs starting at 0, 3 and 5, with 3, 2 and 1 quads.
    if (runs_.empty() || runs_.back().program != program)
        runs_.push_back({program, static_cast<int>(vertices_.size() / (kFloatsPerVertex * 4)) - 1, 0});
    ++runs_.back().quads;
    ++quadsThisFrame_;
}

void UiBatch::Flush() {
    if (vertices_.empty()) return;
    // Runs before the textures are bound below, because the callback may upload atlas rows and
    // change the binding.
    if (beforeDraw) beforeDraw();
    glBindVertexArray(vao_);
    vbo_.Upload(vertices_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, pictures_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    for (const Run& run : runs_) {
        // Without a picture texture the run is skipped, while the other runs keep their place in
        // the buffer.
        if (run.program == kPictures && !pictures_) continue;
        programs_[run.program].Use();
        glUniform2f(uScreen_[run.program], static_cast<float>(width_), static_cast<float>(height_));
        glUniform1i(uAtlas_[run.program], 0);
        if (run.program == kPictures) glUniform1i(uPictures_, 1);
        // The offset is in bytes: a run starting at quad 3 begins at 3 * 6 * 2 = 36.
        glDrawElements(GL_TRIANGLES, run.quads * 6, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<size_t>(run.first) * 6 * sizeof(uint16_t)));
        ++drawCalls_;
    }
    glBindVertexArray(0);
    vertices_.clear();
    runs_.clear();
}

void UiBatch::End() {
    // Order of adding alone decides what covers what, and a mirroring frame may reverse a quad's
    // winding, so depth test and culling are both off.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the shader writes premultiplied colour
    Flush();
}

}  // namespace platform::gl
