// The sprite sheet: every entry read and checked when the first sprite is referenced.
#include "platform/ui/Sprite.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/content/Fields.h"

namespace platform {
namespace {

// Turns the JSON sprite sheet into a table of shared Sprite objects keyed by name and hands out
// single sprites from it. RegisterSpriteLoader installs two loaders: LoadSheet builds the table
// through ReadSprite, and the loader for one sprite asks the same database for the sheet and looks
// the name up. SpriteNames also loads the sheet, so both loaders' callers depend on the sheet
// loader being registered.
constexpr const char* kSheet = "sprites/sprites.json";

// The whole sheet, read and checked on the first sprite reference, so that a broken entry stops the program at
// start even when no content names it.
struct SpriteSheet {
    std::unordered_map<std::string, std::shared_ptr<Sprite>> sprites;
};

std::shared_ptr<Sprite> ReadSprite(const std::string& name, const nlohmann::ordered_json& entry, ReadContext& ctx) {
    if (!entry.is_object()) ctx.Fail(std::string("a sprite is an object {\"color\", ...}, found ") + JsonKind(entry));
    auto sprite = std::make_shared<Sprite>();
    // The name comes from the sheet's key; a "name" key inside the entry would be refused as
    // unknown.
    sprite->name = name;
    for (auto f = entry.begin(); f != entry.end(); ++f) {
        ReadContext::Scope s(ctx, f.key());
        if (f.key() == "color") {
            FieldCodec<Color>::Read(f.value(), sprite->color, ctx);
        } else if (f.key() == "shape") {
            FieldCodec<std::string>::Read(f.value(), sprite->shape, ctx);
        } else if (f.key() == "glyph") {
            FieldCodec<std::string>::Read(f.value(), sprite->glyph, ctx);
        } else if (f.key() == "image" || f.key() == "model") {
            ContentFile file;
            FieldCodec<ContentFile>::Read(f.value(), file, ctx);
            (f.key() == "image" ? sprite->image : sprite->model) = file.path;
        } else {
            // A misspelt key such as "colour" is an error here, so it can't silently leave the
            // default in place.
            ctx.Fail("a sprite has no key named '" + f.key() + "'");
        }
    }
    return sprite;
}

std::shared_ptr<SpriteSheet> LoadSheet(AssetDatabase& assets, const std::string& path) {
    const auto& json = assets.Json(path);
    ReadContext ctx(path, &assets);
    // Indexing a const JSON object requires the key to exist, so contains has to be tested before
    // the lookup.
    if (!json.is_object() || !json.contains("sprites") || !json["sprites"].is_object())
        ctx.Fail("the sprite sheet holds {\"sprites\": {\"NAME\": {...}}}");
    auto sheet = std::make_shared<SpriteSheet>();
    ReadContext::Scope s(ctx, "sprites");
    const auto& sprites = json["sprites"];
    for (auto it = sprites.begin(); it != sprites.end(); ++it) {
        ReadContext::Scope entry(ctx, it.key());
        sheet->sprites[it.key()] = ReadSprite(it.key(), it.value(), ctx);
    }
    return sheet;
}

}  // namespace

std::vector<std::string> SpriteNames(AssetDatabase& db) {
    db.Load<SpriteSheet>(kSheet);  // the whole sheet checked first
    std::vector<std::string> names;
    // Taken from the ordered JSON because the sheet's unordered_map has lost the file's order.
    const auto& sprites = db.Json(kSheet)["sprites"];
    for (auto it = sprites.begin(); it != sprites.end(); ++it) names.push_back(it.key());
    return names;
}

void RegisterSpriteLoader(AssetDatabase& db) {
    db.RegisterLoader<SpriteSheet>(LoadSheet);
    db.RegisterLoader<Sprite>([](AssetDatabase& assets, const std::string& name) {
        const auto sheet = assets.Load<SpriteSheet>(kSheet);
        auto it = sheet->sprites.find(name);
        if (it == sheet->sprites.end())
            throw ContentError(name, "", std::string("there is no sprite named '") + name + "' in " + kSheet);
        // Shares ownership with the table rather than copying, so holders of one sprite see the
        // same object.
        return it->second;
    });
}

}  // namespace platform
