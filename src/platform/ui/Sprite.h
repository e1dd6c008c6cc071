// Sprites: named pictures of the UI. The sprite sheet content/sprites/sprites.json lists every sprite with the
// colour and shape the renderer draws it with; a sprite reference in content is the sprite's name.
#pragma once

#include <string>

#include "platform/core/Math.h"

namespace platform {

class AssetDatabase;

struct Sprite {
    std::string name;
    Color color;               // the picture's base colour
    std::string shape = "rect";  // rect, round, icon (drawn by the renderer)
    std::string glyph;         // short text drawn on icon sprites ("" for none)
};

void RegisterSpriteLoader(AssetDatabase& db);  // sprite references resolve against sprites/sprites.json

}  // namespace platform
