#include "platform/ui/Sprite.h"

#include "platform/content/Fields.h"

namespace platform {
namespace {

constexpr const char* kSheet = "sprites/sprites.json";

const nlohmann::ordered_json& SheetSprites(AssetDatabase& assets) {
    const auto& json = assets.Json(kSheet);
    if (!json.is_object() || !json.contains("sprites") || !json["sprites"].is_object())
        ReadContext(kSheet, &assets).Fail("the sprite sheet holds {\"sprites\": {\"NAME\": {...}}}");
    return json["sprites"];
}

}  // namespace

std::vector<std::string> SpriteNames(AssetDatabase& db) {
    std::vector<std::string> names;
    const auto& sprites = SheetSprites(db);
    for (auto it = sprites.begin(); it != sprites.end(); ++it) names.push_back(it.key());
    return names;
}

void RegisterSpriteLoader(AssetDatabase& db) {
    db.RegisterLoader<Sprite>([](AssetDatabase& assets, const std::string& name) {
        const std::string sheet = kSheet;
        ReadContext ctx(sheet, &assets);
        const auto& sprites = SheetSprites(assets);
        auto it = sprites.find(name);
        if (it == sprites.end()) throw ContentError(name, "", "there is no sprite named '" + name + "' in " + sheet);
        ReadContext::Scope s1(ctx, "sprites");
        ReadContext::Scope s2(ctx, name);
        auto sprite = std::make_shared<Sprite>();
        sprite->name = name;
        for (auto f = it->begin(); f != it->end(); ++f) {
            ReadContext::Scope s3(ctx, f.key());
            if (f.key() == "color")
                FieldCodec<Color>::Read(f.value(), sprite->color, ctx);
            else if (f.key() == "shape")
                FieldCodec<std::string>::Read(f.value(), sprite->shape, ctx);
            else if (f.key() == "glyph")
                FieldCodec<std::string>::Read(f.value(), sprite->glyph, ctx);
            else if (f.key() == "image" || f.key() == "model") {
                ContentFile file;
                FieldCodec<ContentFile>::Read(f.value(), file, ctx);
                (f.key() == "image" ? sprite->image : sprite->model) = file.path;
            }
            else
                ctx.Fail("a sprite has no key named '" + f.key() + "'");
        }
        return sprite;
    });
}

}  // namespace platform
