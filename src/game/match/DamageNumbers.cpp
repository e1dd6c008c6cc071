/*
 * Turns the damage reports of two fighters into floating numbers on the canvas. At start each
 * fighter gets a callback that carries its own colour. A report then takes the next label in
 * rotation, converts the lifted world point to canvas space and plays the damage as text there.
 */
#include "game/match/DamageNumbers.h"

#include <string>

#include "game/combat/Character.h"
#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Feedback.h"

namespace Torvane {

void DamageNumbers::Describe(platform::TypeBuilder<DamageNumbers>& t) {
    t.Field("player", &DamageNumbers::player)
        .Field("agent", &DamageNumbers::agent)
        .Field("labels", &DamageNumbers::labels)
        .Field("playerHitColor", &DamageNumbers::playerHitColor)
        .Field("agentHitColor", &DamageNumbers::agentHitColor)
        .Field("lift", &DamageNumbers::lift)
        .Range(0, 2);
}

void DamageNumbers::Start() {
    Listen(*player, playerHitColor);
    Listen(*agent, agentHitColor);
}

void DamageNumbers::Listen(Character& fighter, platform::Color color) {
    // The callback holds a Ref instead of a raw pointer, so a report that comes after this
    // component is destroyed finds nothing and is dropped.
    fighter.onDamaged = [self = platform::Ref<DamageNumbers>(this), color](int32_t damage, platform::Vector3 point) {
        if (DamageNumbers* numbers = self.Get()) numbers->Show(damage, point, color);
    };
}

void DamageNumbers::Show(int32_t damage, platform::Vector3 point, platform::Color color) {
    if (labels.empty()) return;
    // With 4 labels, next = 5 picks labels[1].
    platform::FloatingText& label = *labels[next % labels.size()];
    const platform::Canvas* canvas = gameObject().GetComponentInParent<platform::Canvas>();
    platform::Vector2 at;
    if (!canvas || !gameObject().world().GetSystem<platform::CanvasSystem>().WorldToCanvas(
                       point + platform::Vector3::Up() * lift, at))
        return;
    // Numbers of hits in a row step aside from each other rather than stack.
    const float aside = (next % 3 == 0 ? 0.0f : next % 3 == 1 ? 26.0f : -26.0f);
    // Advances only once a canvas point was found, so a skipped hit uses up neither a label nor a
    // side step.
    ++next;
    // The aside is added in canvas units, then the point goes through world space into the space
    // of the label's own parent, which need not be the canvas itself.
    const platform::Vector3 world = canvas->transform().TransformPoint({at.x + aside, at.y, 0});
    const platform::Transform* parent = label.transform().parent();
    const platform::Vector3 local = parent ? parent->InverseTransformPoint(world) : world;
    label.Play(std::to_string(damage), color, {local.x, local.y});
}

}  // namespace Torvane
