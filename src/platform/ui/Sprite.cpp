#include "platform/ui/Sprite.h"

#include "platform/content/Fields.h"

namespace platform {

void RegisterSpriteLoader(AssetDatabase& db) {
    db.RegisterLoader<Sprite>([](AssetDatabase& assets, const std::string& name) {
        const std::string sheet = "sprites/sprites.json";
        const auto& json = assets.Json(sheet);
        ReadContext ctx(sheet, &assets);
        if (!json.is_object() || !json.contains("sprites") || !json["sprites"].is_object())
            ctx.Fail("the sprite sheet holds {\"sprites\": {\"NAME\": {...}}}");
        const auto& sprites = json["sprites"];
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
