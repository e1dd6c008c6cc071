// The canvas: thick lines as runs of discs, outlines sampled as polylines, text from stb_easy_font's quads.
#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

namespace pose {

// Draws by writing whole pixels into one row-by-row RGB byte buffer, which starts filled with the
// background. Lines, circles and text break down into discs, rectangles or single pixels and end
// in Plot, the one place that clips to the canvas, so the shapes built on it need no bounds
// checks. There is no blending: a later shape replaces what lies under it, so callers set the
// layering by the order of their calls. WritePng hands the buffer to stb_image_write.
Canvas::Canvas(int width, int height, Rgb background)
    : width_(width), height_(height), rgb_(static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    for (size_t i = 0; i < rgb_.size(); i += 3) {
        rgb_[i] = background.r;
        rgb_[i + 1] = background.g;
        rgb_[i + 2] = background.b;
    }
}

void Canvas::Plot(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // The casts come before the multiplication so that a large canvas does not overflow int. On a
    // canvas 100 wide, pixel (5, 2) starts at byte 615.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3;
    rgb_[i] = c.r;
    rgb_[i + 1] = c.g;
    rgb_[i + 2] = c.b;
}

void Canvas::Disc(float cx, float cy, float radius, Rgb c) {
    const int x0 = static_cast<int>(std::floor(cx - radius)), x1 = static_cast<int>(std::ceil(cx + radius));
    const int y0 = static_cast<int>(std::floor(cy - radius)), y1 = static_cast<int>(std::ceil(cy + radius));
    const float r2 = radius * radius;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Measures from the pixel's centre, half a pixel in from its corner.
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= r2) Plot(x, y, c);
        }
}

void Canvas::Line(float x0, float y0, float x1, float y1, Rgb c, float thickness) {
    const float length = std::hypot(x1 - x0, y1 - y0);
    // Two samples per pixel of length leave no gaps; a line of no length still takes one step, so
    // its point is drawn.
    const int steps = std::max(1, static_cast<int>(std::ceil(length * 2)));
    for (int i = 0; i <= steps; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(steps);
        const float x = x0 + (x1 - x0) * s, y = y0 + (y1 - y0) * s;
        if (thickness <= 1.01f)
            Plot(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), c);
        else
            Disc(x, y, thickness * 0.5f, c);
    }
}

void Canvas::Circle(float cx, float cy, float radius, Rgb c, float thickness) {
    // Radius 40 gives 60 segments; small circles keep 16 and huge ones stop at 256.
    const int segments = std::clamp(static_cast<int>(radius * 1.5f), 16, 256);
    for (int i = 0; i < segments; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(segments);
        Line(cx + radius * std::cos(a0), cy + radius * std::sin(a0), cx + radius * std::cos(a1),
             cy + radius * std::sin(a1), c, thickness);
    }
}

void Canvas::FillRect(int x, int y, int w, int h, Rgb c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Plot(i, j, c);
}

void Canvas::Text(float x, float y, const std::string& text, Rgb c, int scale) {
    struct Vertex {
        float x, y, z;
        unsigned char color[4];
    };
    // Four 16-byte vertices make a quad of 64 bytes, so 300 bytes leave each character room for
    // four quads.
    std::vector<char> buffer(text.size() * 300 + 64);
    // stb_easy_font_print takes a non-const char pointer, hence the copy.
    std::string copy = text;
    const int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
    const auto* v = reinterpret_cast<const Vertex*>(buffer.data());
    for (int q = 0; q < quads; ++q) {
        const Vertex* quad = v + q * 4;
        const float qx0 = std::min({quad[0].x, quad[1].x, quad[2].x, quad[3].x});
        const float qx1 = std::max({quad[0].x, quad[1].x, quad[2].x, quad[3].x});
        const float qy0 = std::min({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
        const float qy1 = std::max({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
        FillRect(static_cast<int>(x + qx0 * static_cast<float>(scale)),
                 static_cast<int>(y + qy0 * static_cast<float>(scale)),
                 static_cast<int>((qx1 - qx0) * static_cast<float>(scale)),
                 static_cast<int>((qy1 - qy0) * static_cast<float>(scale)), c);
    }
}

bool Canvas::WritePng(const std::string& path) const {
    return stbi_write_png(path.c_str(), width_, height_, 3, rgb_.data(), width_ * 3) != 0;
}

}  // namespace pose
