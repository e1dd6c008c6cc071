// A small software rasteriser for torvane-pose: an RGB canvas with lines, circles, boxes and text, saved as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pose {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

class Canvas {
public:
    Canvas(int width, int height, Rgb background);  // pixels

    int width() const { return width_; }
    int height() const { return height_; }

    void Plot(int x, int y, Rgb c);                                                 // outside the canvas: ignored
    void Line(float x0, float y0, float x1, float y1, Rgb c, float thickness = 1);  // pixel coordinates
    void Circle(float cx, float cy, float radius, Rgb c, float thickness = 1);      // an outline
    void Disc(float cx, float cy, float radius, Rgb c);                             // filled
    void FillRect(int x, int y, int w, int h, Rgb c);
    void Text(float x, float y, const std::string& text, Rgb c, int scale = 2);  // top-left corner; ASCII

    bool WritePng(const std::string& path) const;  // false when the file cannot be written

private:
    int width_, height_;
    std::vector<uint8_t> rgb_;
};

}  // namespace pose
