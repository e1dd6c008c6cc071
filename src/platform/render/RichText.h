// Rich-text labels split into runs: plain text with its colour, weight and size, inline sprites and line
// breaks. Tags the renderer does not draw are dropped; text that only looks like a tag stays as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

struct TextRun {
    enum class Kind { Text, Sprite, LineBreak };
    Kind kind = Kind::Text;
    std::string text;            // UTF-8 text of a Text run; the sprite's name of a Sprite run
    std::optional<Color> color;  // from <color=...>; unset: the label's colour
    bool bold = false;           // inside <b>
    float sizeScale = 1;         // from <size=N> (N over the label's size) or <size=P%>
};

// Splits a label's text into runs. Handles <sprite="name", index=0> (also sprite=name and name="..."),
// <color=#RGB|#RRGGBB|#RRGGBBAA|name>...</color>, <b>...</b>, <size=N|N%>...</size>, and "\n" as a line break;
// other tags of the common rich-text set (<i>, <u>, <alpha>, ...) and their closers are dropped.
std::vector<TextRun> ParseRichText(std::string_view text, float baseSize);

// #RGB, #RGBA, #RRGGBB or #RRGGBBAA, or a colour name of the common set (red, white, ...); nullopt otherwise.
std::optional<Color> ParseColorTag(std::string_view value);

}  // namespace platform
