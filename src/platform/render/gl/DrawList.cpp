// The walk over the world that fills a frame's draw list: world matrices composed from the roots down, each
// enabled Shape and ParticleSystem of an active object turned into instances.
#include "platform/render/gl/DrawList.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/Shape.h"

namespace platform::gl {
namespace {

void AddShape(const Shape& shape, const Mat4& world, ViewItems& view) {
    const Mat4 model = world * Mat4::TRS(shape.offset, Quaternion::Euler(shape.rotation), Vector3::One());
    float size[4] = {0, 0, 0, 0};
    const Vector3 s = shape.size;
    switch (shape.kind) {
        case Shape::Kind::Box: size[0] = s.x, size[1] = s.y, size[2] = s.z; break;
        case Shape::Kind::Sphere: size[0] = size[1] = size[2] = s.x; break;
        case Shape::Kind::Capsule:
            size[0] = size[1] = size[2] = s.x;
            size[3] = std::max(0.0f, s.y * 0.5f - s.x * 0.5f);
            break;
        case Shape::Kind::Cylinder: size[0] = s.x, size[1] = s.y, size[2] = s.x; break;
    }
    const int kind = std::clamp(static_cast<int>(shape.kind), 0, kShapeKinds - 1);
    ShapeInstances& list = view.shapes[kind];
    std::vector<float>& out = shape.castShadow ? list.casters : list.others;
    out.insert(out.end(), model.m, model.m + 16);
    out.insert(out.end(), size, size + 4);
    const Color c = shape.color;
    out.insert(out.end(), {c.r, c.g, c.b, c.a});
}

void AddParticles(const ParticleSystem& effect, std::vector<float>& out) {
    for (const Particle& p : effect.particles()) {
        const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 0;
        out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.size * (1 - 0.35f * t), p.color.r,
                               p.color.g, p.color.b, p.color.a * (1 - t * t)});
    }
}

struct Walker {
    FrameItems& out;
    ViewItems* view;
    bool particles;

    void Walk(const GameObject& object, const Mat4& parent) {
        const Transform& t = object.transform();
        const Mat4 world = parent * Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
        for (const auto& c : object.components()) {
            if (c->IsDestroying() || !c->enabled()) continue;
            if (const auto* shape = dynamic_cast<const Shape*>(c.get())) {
                AddShape(*shape, world, *view);
            } else if (const auto* effect = dynamic_cast<const ParticleSystem*>(c.get())) {
                if (particles) AddParticles(*effect, out.particles);
            }
        }
        for (const Transform* child : t.children())
            if (child->gameObject().activeSelf()) Walk(child->gameObject(), world);
    }
};

}  // namespace

void ViewItems::Clear() {
    for (ShapeInstances& k : shapes) {
        k.casters.clear();
        k.others.clear();
    }
}

int ViewItems::shapeCount() const {
    int n = 0;
    for (const ShapeInstances& k : shapes) n += k.count();
    return n;
}

void Gather(World& world, const GatherOptions& options, FrameItems& out) {
    out.main.Clear();
    out.inset.Clear();
    out.particles.clear();
    out.canvas = nullptr;
    out.insetRoot = nullptr;
    for (const GameObject* root : world.Roots()) {
        if (!root->activeSelf() || root->IsDestroying()) continue;
        if (root->name() == options.canvasRoot) {
            if (!out.canvas) out.canvas = root;
            continue;  // the canvas draws in the UI pass, its effects too
        }
        if (!options.insetRoot.empty() && root->name() == options.insetRoot) {
            out.insetRoot = root;
            const Transform& t = root->transform();
            out.insetWorld = Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
            Walker{out, &out.inset, false}.Walk(*root, Mat4{});
            continue;
        }
        Walker{out, &out.main, true}.Walk(*root, Mat4{});
    }
}

}  // namespace platform::gl
