// torvane-shotcheck: asserts properties of a screenshot's pixels for the window tests.
//   torvane-shotcheck FILE.png CHECK...
// Regions are X0,Y0,X1,Y1 in image pixels (y down, X1 and Y1 exclusive). Checks:
//   colors:MIN                      at least MIN distinct colours (4 bits a channel) in the whole image
//   text:REGION:MIN                 at least MIN near-white pixels in the region, and not a solid white fill
//   notext:REGION:MAX               at most MAX near-white pixels in the region (no caption shows there)
//   hue:REGION:#RRGGBB:MIN          at least MIN pixels of that colour's hue (lit or shaded) in the region
//   fewhue:REGION:#RRGGBB:MAX       at most MAX such pixels
//   color:REGION:#RRGGBB:TOL:MIN    at least MIN pixels within TOL of that colour on every channel
// Prints one line a check; exits 0 when all pass, 1 when one fails, 2 on bad usage or an unreadable image.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

struct Region {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Hsv {
    float h = 0, s = 0, v = 0;  // degrees, 0..1, 0..1
};

Hsv ToHsv(int r, int g, int b) {
    const float fr = r / 255.0f, fg = g / 255.0f, fb = b / 255.0f;
    const float mx = std::max({fr, fg, fb}), mn = std::min({fr, fg, fb});
    Hsv out;
    out.v = mx;
    out.s = mx > 0 ? (mx - mn) / mx : 0;
    const float d = mx - mn;
    if (d <= 1e-6f) return out;
    if (mx == fr)
        out.h = 60 * std::fmod((fg - fb) / d, 6.0f);
    else if (mx == fg)
        out.h = 60 * ((fb - fr) / d + 2);
    else
        out.h = 60 * ((fr - fg) / d + 4);
    if (out.h < 0) out.h += 360;
    return out;
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) out.push_back(part);
    return out;
}

bool ParseInt(const std::string& s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0') return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseRegion(const std::string& s, const Image& img, Region& r) {
    const auto p = Split(s, ',');
    if (p.size() != 4 || !ParseInt(p[0], r.x0) || !ParseInt(p[1], r.y0) || !ParseInt(p[2], r.x1) ||
        !ParseInt(p[3], r.y1))
        return false;
    r.x0 = std::clamp(r.x0, 0, img.w), r.x1 = std::clamp(r.x1, 0, img.w);
    r.y0 = std::clamp(r.y0, 0, img.h), r.y1 = std::clamp(r.y1, 0, img.h);
    return r.x0 < r.x1 && r.y0 < r.y1;
}

bool ParseColor(const std::string& s, Rgb& c) {
    if (s.size() != 7 || s[0] != '#') return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str() + 1, &end, 16);
    if (*end != '\0') return false;
    c = {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
    return true;
}

template <class F>
long Count(const Image& img, const Region& r, F&& f) {
    long n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const unsigned char* p = img.At(x, y);
            if (f(p[0], p[1], p[2])) ++n;
        }
    return n;
}

// The shading of a lit colour keeps its hue and about its saturation (white light scales every channel alike);
// brightness changes freely. Near-grey pixels of a similar hue (panels, haze) fall outside the band.
auto HueMatcher(Rgb want) {
    const Hsv target = ToHsv(want.r, want.g, want.b);
    return [target](int r, int g, int b) {
        const Hsv p = ToHsv(r, g, b);
        float dh = std::fabs(p.h - target.h);
        dh = std::min(dh, 360 - dh);
        return dh <= 12 && p.s >= target.s * 0.75f && p.s <= target.s * 1.35f + 0.05f && p.v >= 0.1f;
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: torvane-shotcheck FILE.png CHECK...\n";
        return 2;
    }
    Image img;
    int channels = 0;
    unsigned char* data = stbi_load(argv[1], &img.w, &img.h, &channels, 3);
    if (!data) {
        std::cerr << "torvane-shotcheck: cannot read " << argv[1] << '\n';
        return 2;
    }
    img.rgb.assign(data, data + static_cast<size_t>(img.w) * img.h * 3);
    stbi_image_free(data);
    const Region whole{0, 0, img.w, img.h};

    bool allPassed = true;
    for (int i = 2; i < argc; ++i) {
        const std::string check = argv[i];
        const auto f = Split(check, ':');
        bool ok = false, valid = true;
        long found = 0;
        Region r;
        Rgb c;
        int limit = 0, tol = 0;
        if (f.size() == 2 && f[0] == "colors" && ParseInt(f[1], limit)) {
            std::unordered_set<int> seen;
            Count(img, whole, [&](int rr, int gg, int bb) {
                seen.insert(((rr >> 4) << 8) | ((gg >> 4) << 4) | (bb >> 4));
                return false;
            });
            found = static_cast<long>(seen.size());
            ok = found >= limit;
        } else if (f.size() == 3 && f[0] == "text" && ParseRegion(f[1], img, r) && ParseInt(f[2], limit)) {
            found = Count(img, r, [](int rr, int gg, int bb) { return std::min({rr, gg, bb}) >= 215; });
            const long area = static_cast<long>(r.x1 - r.x0) * (r.y1 - r.y0);
            ok = found >= limit && found <= area * 6 / 10;
        } else if (f.size() == 3 && f[0] == "notext" && ParseRegion(f[1], img, r) && ParseInt(f[2], limit)) {
            found = Count(img, r, [](int rr, int gg, int bb) { return std::min({rr, gg, bb}) >= 215; });
            ok = found <= limit;
        } else if (f.size() == 4 && (f[0] == "hue" || f[0] == "fewhue") && ParseRegion(f[1], img, r) &&
                   ParseColor(f[2], c) && ParseInt(f[3], limit)) {
            found = Count(img, r, HueMatcher(c));
            ok = f[0] == "hue" ? found >= limit : found <= limit;
        } else if (f.size() == 5 && f[0] == "color" && ParseRegion(f[1], img, r) && ParseColor(f[2], c) &&
                   ParseInt(f[3], tol) && ParseInt(f[4], limit)) {
            found = Count(img, r, [&](int rr, int gg, int bb) {
                return std::abs(rr - c.r) <= tol && std::abs(gg - c.g) <= tol && std::abs(bb - c.b) <= tol;
            });
            ok = found >= limit;
        } else {
            valid = false;
        }
        if (!valid) {
            std::cerr << "torvane-shotcheck: cannot read the check '" << check << "'\n";
            return 2;
        }
        std::cout << (ok ? "ok   " : "FAIL ") << check << " (found " << found << ")\n";
        allPassed = allPassed && ok;
    }
    return allPassed ? 0 : 1;
}
