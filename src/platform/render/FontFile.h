// The UI font's file: a TrueType face checked, before stb_truetype reads it, for every byte that stb_truetype
// will read to draw the characters the UI uses. stb_truetype trusts its input (its own notes say to use it on
// trusted files only): a damaged font would make it read outside the file, recurse without end or bake glyphs of
// any size. So a font that fails here is never handed to it; one that passes is read safely for FontCharset().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Every character the UI may show: printable ASCII, Latin-1, and a few symbols the labels use.
const std::vector<uint32_t>& FontCharset();

// Checks a TrueType font's bytes for what stb_truetype reads to bake FontCharset() and to kern with the 'kern'
// table (the GPOS table is not read: it is not checked here). False with a reason naming `name`: not a plain
// TrueType font with outlines, a table outside the file, a character map, glyph or metric that reaches past its
// table, a composite glyph that contains itself or nests too deep, or a glyph too large or complex to bake.
bool CheckFont(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error);

}  // namespace platform
