// Sprites: named pictures of the UI. The sprite sheet content/sprites/sprites.json lists every sprite with the
// colour and shape the renderer draws it with, or the picture or model it shows; a sprite reference in
// content is the sprite's name.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class AssetDatabase;

struct Sprite {
    std::string name;
    Color color;                 // the picture's base colour
    std::string shape = "rect";  // rect, round, icon (drawn by the renderer)
    std::string glyph;           // short text drawn on icon sprites ("" for none)
    // A picture instead of the flat shape: a PNG of the content folder ("sprites/icons/speaker.png"), or an
    // object template drawn as a 3D icon when the renderer starts (fighter portraits, shop icons). Both empty
    // for a flat sprite; the colour tints either.
    std::string image;
    std::string model;
};

void RegisterSpriteLoader(AssetDatabase& db);  // sprite references resolve against sprites/sprites.json

// The names of every sprite of the sheet, in its order (a renderer preparing the pictures it will show).
// Throws ContentError for a broken sheet, as loading a sprite does.
std::vector<std::string> SpriteNames(AssetDatabase& db);

}  // namespace platform
