// Rich-text labels as the renderer reads them: runs of styled text, inline sprites and line breaks.
#include <gtest/gtest.h>

#include "platform/render/RichText.h"

namespace {

using platform::TextRun;

// A compact picture of the runs: text as written, [name] for a sprite, | for a line break, with * for bold,
// (#rrggbb) for a colour and ^s for a size scale.
std::string Describe(const std::vector<TextRun>& runs) {
    std::string out;
    for (const auto& r : runs) {
        // One space separates the runs, so the expected strings can be read run by run.
        if (!out.empty()) out += ' ';
        if (r.kind == TextRun::Kind::LineBreak) {
            out += '|';
            // A line break shows as the bar alone; any style it carries is left out of the
            // picture.
            continue;
        }
        // The quotes make leading and trailing spaces visible, which the cases with padded numbers
        // depend on.
        out += r.kind == TextRun::Kind::Sprite ? "[" + r.text + "]" : "'" + r.text + "'";
        if (r.bold) out += '*';
        if (r.color) {
            char buffer[16];
            // Adding 0.5 before the cast rounds to the nearest byte. The text is nine characters
            // and a terminator, which fits the buffer.
            std::snprintf(buffer, sizeof buffer, "(#%02x%02x%02x)", static_cast<int>(r.color->r * 255 + 0.5f),
                          static_cast<int>(r.color->g * 255 + 0.5f), static_cast<int>(r.color->b * 255 + 0.5f));
            out += buffer;
        }
        // std::to_string gives six decimals, so 0.5 becomes "0.500000" and is cut to "0.50". A
        // scale of exactly 1 is not shown.
        if (r.sizeScale != 1) out += "^" + std::to_string(r.sizeScale).substr(0, 4);
    }
    return out;
}

TEST(RichText, LabelsSplitIntoStyledRuns) {
    struct Case {
        const char* text;
        const char* runs;
    };
    // Tags without an effect here, such as i and u, vanish without splitting the run: "it" and "u"
    // join as 'itu'. A line ends at a real newline and also at a backslash followed by n.
    const Case cases[] = {
        {"LEVEL 1", "'LEVEL 1'"},
        {"<sprite=\"btn_icon_gold\", index=0>  20", "[btn_icon_gold] '  20'"},
        {"REWARD: <sprite=\"btn_icon_gold\", index=0>  100", "'REWARD: ' [btn_icon_gold] '  100'"},
        {"<sprite=coin>x", "[coin] 'x'"},
        {"<sprite name=\"coin\">", "[coin]"},
        {"a<color=#FF0000>red</color>b", "'a' 'red'(#ff0000) 'b'"},
        {"<color=#0f0>g</color>", "'g'(#00ff00)"},
        {"<color=white>w</color>", "'w'(#ffffff)"},
        {"<b>bold</b> plain", "'bold'* ' plain'"},
        {"<size=18>small</size>", "'small'^0.50"},
        {"<size=150%>big</size>", "'big'^1.50"},
        {"one\ntwo", "'one' | 'two'"},
        {"one\\ntwo", "'one' | 'two'"},
        {"<i>it</i><u>u</u>", "'itu'"},
        {"a < b > c", "'a < b > c'"},                          // not tags: stays as written
        {"<color=nonsense>x</color>", "'<color=nonsense>x'"},  // an unreadable colour stays as text
        {"unclosed <b", "'unclosed <b'"},
        {"<b><color=#FFFFFF>a</b>b</color>c", "'a'*(#ffffff) 'b'(#ffffff) 'c'"},
        {"</color></b>x", "'x'"},  // stray closers are dropped
        {"", ""},
    };
    // The 36 is the label's own font size, against which absolute sizes are measured: <size=18>
    // gives 18 / 36 = 0.50, while 150% gives 1.50 directly.
    for (const auto& c : cases) EXPECT_EQ(Describe(platform::ParseRichText(c.text, 36)), c.runs) << c.text;
}

TEST(RichText, ColourTagsTakeTheCommonForms) {
    struct Case {
        const char* value;
        bool valid;
        platform::Color color;
    };
    // Short forms double each digit, so the 8 of #f008 means 0x88, an alpha of about 0.53. Quotes
    // around a value are dropped, and a colour without alpha digits is opaque.
    const Case cases[] = {
        {"#FFD54A", true, {1, 0xD5 / 255.0f, 0x4A / 255.0f, 1}},
        {"#FFFFFF40", true, {1, 1, 1, 0x40 / 255.0f}},
        {"#f00", true, {1, 0, 0, 1}},
        {"#f008", true, {1, 0, 0, 0x88 / 255.0f}},
        {"\"#000000\"", true, {0, 0, 0, 1}},
        {"Red", true, {1, 0, 0, 1}},
        {"#12345", false, {}},
        {"#GGGGGG", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        const auto parsed = platform::ParseColorTag(c.value);
        // This has to stop the test on a mismatch, since the lines after it read the parsed value.
        // For refused values the case's colour is only a filler.
        ASSERT_EQ(parsed.has_value(), c.valid) << c.value;
        if (!parsed) continue;
        // The tolerance is smaller than one step of an 8-bit channel (1 / 255, about 0.0039), so a
        // digit read wrongly by one still fails.
        EXPECT_NEAR(parsed->r, c.color.r, 1e-3f) << c.value;
        EXPECT_NEAR(parsed->g, c.color.g, 1e-3f) << c.value;
        EXPECT_NEAR(parsed->b, c.color.b, 1e-3f) << c.value;
        EXPECT_NEAR(parsed->a, c.color.a, 1e-3f) << c.value;
    }
}

}  // namespace
