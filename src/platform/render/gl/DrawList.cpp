// The walk over the world that fills a frame's draw list: world matrices composed from the roots down, each
// enabled Shape, MeshRenderer and ParticleSystem of an active object turned into what the passes draw.
#include "platform/render/gl/DrawList.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shape.h"
#include "platform/render/gl/Models.h"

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

Mat4 LocalMatrix(const Transform& t) { return Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale()); }

// A bone's world matrix, composed up its chain of parents.
Mat4 WorldMatrix(const Transform& t) {
    Mat4 m = LocalMatrix(t);
    for (const Transform* p = t.parent(); p; p = p->parent()) m = LocalMatrix(*p) * m;
    return m;
}

GameObject* FindDescendant(const Transform& t, const std::string& name) {
    for (Transform* child : t.children()) {
        if (child->gameObject().name() == name) return &child->gameObject();
        if (GameObject* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* p = object.transform().parent(); p; p = p->parent()) path = p->gameObject().name() + "/" + path;
    return path;
}

struct Walker {
    FrameItems& out;
    ViewItems* view;
    bool particles;
    const GatherContext& context;
    double now;  // scaled game time, for flashes

    void AddMesh(const MeshRenderer& renderer, const Mat4& world) {
        if (!context.contentDir || !context.models || renderer.mesh.empty()) return;
        const GpuModel* model = context.models->Get(*context.contentDir, renderer.mesh.path);
        if (!model) return;
        MeshDraw draw;
        draw.model = model;
        draw.world = world;
        draw.tint = renderer.tint;
        draw.glow = renderer.FlashAt(now);
        draw.castShadow = renderer.castShadow;
        if (!model->skinned()) {
            view->rigid.push_back(draw);
            return;
        }
        if (!context.skins) return;
        draw.firstJoint = static_cast<int>(view->joints.size() / kJointFloats);
        const std::vector<GameObject*>& bones = context.skins->Bones(renderer, *model);
        for (size_t j = 0; j < bones.size(); ++j) {
            // A joint without its bone keeps the bind pose at the object: its inverse bind is undone.
            const Mat4 joint = bones[j] ? WorldMatrix(bones[j]->transform()) * model->inverseBinds[j] : world;
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 4; ++col) view->joints.push_back(joint.at(row, col));
        }
        view->skinned.push_back(draw);
    }


    void Walk(const GameObject& object, const Mat4& parent) {
        const Transform& t = object.transform();
        const Mat4 world = parent * Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
        for (const auto& c : object.components()) {
            if (c->IsDestroying() || !c->enabled()) continue;
            if (const auto* shape = dynamic_cast<const Shape*>(c.get())) {
                AddShape(*shape, world, *view);
            } else if (const auto* mesh = dynamic_cast<const MeshRenderer*>(c.get())) {
                AddMesh(*mesh, world);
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
    rigid.clear();
    skinned.clear();
    joints.clear();
}

const std::vector<GameObject*>& SkinBindings::Bones(const MeshRenderer& renderer, const GpuModel& model) {
    Entry& e = entries_[renderer.Handle()];
    bool bound = e.model == &model;
    for (size_t j = 0; bound && j < e.bones.size(); ++j)
        if (!e.missing[j] && !e.bones[j]) bound = false;  // a bone went since the last frame
    if (!bound) {
        e.model = &model;
        e.bones.assign(model.jointNames.size(), nullptr);
        e.missing.assign(model.jointNames.size(), false);
        std::string missing;
        for (size_t j = 0; j < model.jointNames.size(); ++j) {
            GameObject* bone = FindDescendant(renderer.transform(), model.jointNames[j]);
            e.bones[j] = bone;
            e.missing[j] = bone == nullptr;
            if (!bone) missing += (missing.empty() ? "" : ", ") + model.jointNames[j];
        }
        if (!missing.empty())
            Log::Error("renderer: " + PathOf(renderer.gameObject()) + " has no bone for the joints " + missing + " of " +
                       renderer.mesh.path + "; they stay at rest");
    }
    frameBones_.resize(e.bones.size());
    for (size_t j = 0; j < e.bones.size(); ++j) frameBones_[j] = e.bones[j].Get();
    return frameBones_;
}

void SkinBindings::Sweep() {
    for (auto it = entries_.begin(); it != entries_.end();)
        it = ResolveHandle(it->first) ? std::next(it) : entries_.erase(it);
}

int ViewItems::shapeCount() const {
    int n = 0;
    for (const ShapeInstances& k : shapes) n += k.count();
    return n;
}

void Gather(World& world, const GatherOptions& options, const GatherContext& context, FrameItems& out) {
    const double now = world.clock().time();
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
            Walker{out, &out.inset, false, context, now}.Walk(*root, Mat4{});
            continue;
        }
        Walker{out, &out.main, true, context, now}.Walk(*root, Mat4{});
    }
}

}  // namespace platform::gl
