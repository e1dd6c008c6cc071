// The rich-text tag reader: a small stack machine over the label's text.
#include "platform/render/RichText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast is needed because tolower is undefined for a negative char, which UTF-8 bytes past
    // 127 are where char is signed.
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Drops outer spaces, then one pair of matching quotes; spaces inside the quotes stay. The length
// check keeps a lone quote from being taken as both ends of a pair.
std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of attribute `key` inside a tag body such as `sprite="coin", index=0`; nullopt when absent.
std::optional<std::string_view> Attribute(std::string_view body, std::string_view key) {
    // Each turn reads one name and its optional value. The tag's own name counts as an attribute,
    // so the body `size=20` answers the key "size" with "20". The first match wins, and `key` must
    // be lower case because names are lowered before the comparison.
    size_t pos = 0;
    while (pos < body.size()) {
        while (pos < body.size() && (std::isspace(static_cast<unsigned char>(body[pos])) || body[pos] == ',')) ++pos;
        const size_t nameStart = pos;
        while (pos < body.size() && body[pos] != '=' && body[pos] != ',' &&
               !std::isspace(static_cast<unsigned char>(body[pos])))
            ++pos;
        const std::string name = Lower(body.substr(nameStart, pos - nameStart));
        while (pos < body.size() && std::isspace(static_cast<unsigned char>(body[pos]))) ++pos;
        // Stays empty for a name without '=', so a bare name gives an empty value and not nullopt.
        std::string_view value;
        if (pos < body.size() && body[pos] == '=') {
            ++pos;
            while (pos < body.size() && std::isspace(static_cast<unsigned char>(body[pos]))) ++pos;
            const size_t valueStart = pos;
            // A quoted value may hold spaces and commas; an unquoted one ends at the first of
            // either.
            if (pos < body.size() && (body[pos] == '"' || body[pos] == '\'')) {
                const char quote = body[pos++];
                while (pos < body.size() && body[pos] != quote) ++pos;
                if (pos < body.size()) ++pos;
            } else {
                while (pos < body.size() && body[pos] != ',' && !std::isspace(static_cast<unsigned char>(body[pos])))
                    ++pos;
            }
            value = Unquote(body.substr(valueStart, pos - valueStart));
        }
        if (name == key) return value;
        if (pos == nameStart) ++pos;  // a stray character: step over it
    }
    return std::nullopt;
}

// Tags that are read and dropped without effect on how the renderer draws.
bool IsIgnoredTag(const std::string& name) {
    // Entries must be lower case: the caller lowers the tag's name before asking.
    static const char* const kNames[] = {
        "i",       "u",      "s",     "alpha",     "font",      "mark",      "sup",      "sub",         "voffset",
        "cspace",  "mspace", "nobr",  "lowercase", "uppercase", "smallcaps", "align",    "line-height", "indent",
        "noparse", "margin", "width", "rotate",    "style",     "link",      "material", "pos",         "space"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

}  // namespace

std::optional<Color> ParseColorTag(std::string_view value) {
    value = Unquote(value);
    if (value.empty()) return std::nullopt;
    if (value.front() == '#') {
        const std::string_view hex = value.substr(1);
        // Checking every digit first means `channel` never computes with HexDigit's -1.
        for (char c : hex)
            if (HexDigit(c) < 0) return std::nullopt;
        auto channel = [&](size_t i, size_t width) {
            // Times 17 doubles the digit as the short form means it: 8 becomes 136, which is 0x88,
            // and F becomes 255.
            if (width == 1) return static_cast<float>(HexDigit(hex[i]) * 17) / 255.0f;
            return static_cast<float>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])) / 255.0f;
        };
        if (hex.size() == 3 || hex.size() == 4) {
            Color c{channel(0, 1), channel(1, 1), channel(2, 1), 1};
            if (hex.size() == 4) c.a = channel(3, 1);
            return c;
        }
        if (hex.size() == 6 || hex.size() == 8) {
            // Two digits a channel: in #FF8000 green reads "80", 128 / 255 or about 0.5. Alpha is
            // 1 unless the last pair is given.
            Color c{channel(0, 2), channel(2, 2), channel(4, 2), 1};
            if (hex.size() == 8) c.a = channel(6, 2);
            return c;
        }
        return std::nullopt;
    }
    struct Named {
        const char* name;
        Color color;
    };
    static const Named kNamed[] = {{"black", {0, 0, 0, 1}},         {"white", {1, 1, 1, 1}},
                                   {"red", {1, 0, 0, 1}},           {"green", {0, 1, 0, 1}},
                                   {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
                                   {"orange", {1, 0.5f, 0, 1}},     {"purple", {0.63f, 0.13f, 0.94f, 1}},
                                   {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
                                   {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}}};
    const std::string lower = Lower(value);
    for (const auto& n : kNamed)
        if (lower == n.name) return n.color;
    return std::nullopt;
}

// One pass over the text. Colours and sizes are stacks and bold is a depth, each closed on its
// own, so tags may overlap without nesting properly. A style left open lasts to the end of the
// text.
std::vector<TextRun> ParseRichText(std::string_view text, float baseSize) {
    std::vector<TextRun> runs;
    std::vector<Color> colors;
    std::vector<float> sizes;
    int bold = 0;
    auto style = [&](TextRun& r) {
        // With no colour tag open the run's colour stays unset, which leaves the choice to the
        // label.
        if (!colors.empty()) r.color = colors.back();
        r.bold = bold > 0;
        r.sizeScale = sizes.empty() ? 1.0f : sizes.back();
    };
    auto appendText = [&](std::string_view s) {
        if (s.empty()) return;
        TextRun probe;
        style(probe);
        if (!runs.empty()) {
            TextRun& last = runs.back();
            // Text in an unchanged style joins the run before it, so dropped tags do not split a
            // label: "a<i>b</i>c" gives the single run "abc".
            if (last.kind == TextRun::Kind::Text && last.color == probe.color && last.bold == probe.bold &&
                last.sizeScale == probe.sizeScale) {
                last.text += s;
                return;
            }
        }
        probe.text = std::string(s);
        runs.push_back(std::move(probe));
    };
    auto lineBreak = [&] {
        TextRun r;
        r.kind = TextRun::Kind::LineBreak;
        style(r);
        runs.push_back(std::move(r));
    };

    size_t i = 0;
    // Text from plainStart up to i has been scanned but not yet emitted. Every branch that
    // consumes a tag or a break must move plainStart past it, or its characters would show as
    // text.
    size_t plainStart = 0;
    // Emits the plain text read since the last tag; styles change only after it is out.
    auto flush = [&](size_t end) {
        appendText(text.substr(plainStart, end - plainStart));
        plainStart = end;
    };
    while (i < text.size()) {
        const char ch = text[i];
        if (ch == '\n') {
            flush(i);
            lineBreak();
            plainStart = ++i;
            continue;
        }
        if (ch == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {  // an escaped line break left in authored text
            flush(i);
            lineBreak();
            i += 2;
            plainStart = i;
            continue;
        }
        if (ch != '<') {
            ++i;
            continue;
        }
        const size_t close = text.find('>', i + 1);
        if (close == std::string_view::npos) break;  // the rest is plain text
        const std::string_view raw = text.substr(i + 1, close - i - 1);
        if (raw.empty() || std::isspace(static_cast<unsigned char>(raw.front()))) {  // "a < b": not a tag
            ++i;
            continue;
        }
        const std::string_view body = Trim(raw);
        const bool closing = !body.empty() && body.front() == '/';
        const std::string_view tagBody = closing ? Trim(body.substr(1)) : body;
        // The name ends at '=', a space or a comma, so `sprite="coin"` and `sprite name="coin"`
        // both give "sprite".
        size_t nameEnd = 0;
        while (nameEnd < tagBody.size() && tagBody[nameEnd] != '=' && tagBody[nameEnd] != ' ' &&
               tagBody[nameEnd] != ',')
            ++nameEnd;
        const std::string name = Lower(tagBody.substr(0, nameEnd));
        // Emitting here does no harm when the tag proves unknown: the style has not changed, so
        // appendText joins the two pieces again.
        flush(i);
        bool handled = true;
        // A closer with nothing open is consumed without effect. Bold stops at 0, since a negative
        // depth would swallow a later <b>. There is no case for </sprite>, so it stays in the
        // text.
        if (closing) {
            if (name == "color") {
                if (!colors.empty()) colors.pop_back();
            } else if (name == "b") {
                bold = std::max(0, bold - 1);
            } else if (name == "size") {
                if (!sizes.empty()) sizes.pop_back();
            } else if (!IsIgnoredTag(name)) {
                handled = false;
            }
        } else if (name == "sprite") {
            std::optional<std::string_view> spriteName = Attribute(tagBody, "sprite");
            // For `sprite name="coin"` the first lookup finds the bare name with an empty value,
            // so emptiness has to be tested as well as absence.
            if (!spriteName || spriteName->empty()) spriteName = Attribute(tagBody, "name");
            if (spriteName && !spriteName->empty()) {
                TextRun r;
                r.kind = TextRun::Kind::Sprite;
                style(r);
                r.text = std::string(*spriteName);
                runs.push_back(std::move(r));
            }  // a sprite tag without a name draws nothing
        } else if (name == "color") {
            const auto value = Attribute(tagBody, "color");
            // A colour that cannot be read pushes nothing, and the tag is shown as written.
            if (auto c = value ? ParseColorTag(*value) : std::nullopt)
                colors.push_back(*c);
            else
                handled = false;
        } else if (name == "b") {
            ++bold;
        } else if (name == "size") {
            const auto value = Attribute(tagBody, "size");
            char* end = nullptr;
            // strtof needs a terminated string, which a view into the label is not. `end` points
            // into this copy, so the copy must outlive the test below.
            const std::string v = value ? std::string(*value) : std::string();
            const float n = std::strtof(v.c_str(), &end);
            // Text that is no number parses as 0 and fails n > 0. Only a bare number, '%' or "px"
            // may follow.
            if (!v.empty() && end && n > 0 && (*end == '\0' || *end == '%' || std::string_view(end) == "px")) {
                // Both forms are relative to the label's size, not to an enclosing size tag: with
                // baseSize 20, 30 and 150% each give 1.5. The floor of 1 avoids dividing by zero.
                sizes.push_back(*end == '%' ? n / 100.0f : n / std::max(baseSize, 1.0f));
            } else {
                handled = false;
            }
        } else if (!IsIgnoredTag(name)) {
            handled = false;
        }
        // plainStart still points at the '<', so stepping one character keeps it as pending text
        // and lets a real tag further in be found: in "<x <b>y" the <b> still works.
        if (!handled) {  // not a tag we know: the text stays as written
            ++i;
            continue;
        }
        i = close + 1;
        plainStart = i;
    }
    // Emits what follows the last tag, including the rest left by a '<' that has no '>'.
    flush(text.size());
    return runs;
}

}  // namespace platform
