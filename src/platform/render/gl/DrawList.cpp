// The walk over the world that fills a frame's draw list: world matrices composed from the roots down, each
// enabled Shape, MeshRenderer and ParticleSystem of an active object turned into what the passes draw.
#include "platform/render/gl/DrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fx/BladeTrail.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shape.h"
#include "platform/render/SkyLight.h"
#include "platform/render/gl/Models.h"

namespace platform::gl {
namespace {

// Appends one instance as 16 matrix floats, 4 of size and 4 of colour. Together they make
// kInstanceFloats, which the counts in ShapeInstances divide by, so a change to these inserts must
// change that constant too.
void AddShape(const Shape& shape, const Mat4& world, ViewItems& view) {
    // The scale here is one because the shape's own size travels separately in the instance; the
    // object's scale is still in the world matrix.
    const Mat4 model = world * Mat4::TRS(shape.offset, Quaternion::Euler(shape.rotation), Vector3::One());
    float size[4] = {0, 0, 0, 0};
    const Vector3 s = shape.size;
    switch (shape.kind) {
        case Shape::Kind::Box:
            size[0] = s.x, size[1] = s.y, size[2] = s.z;
            break;
        case Shape::Kind::Sphere:
            size[0] = size[1] = size[2] = s.x;
            break;
        case Shape::Kind::Capsule:
            size[0] = size[1] = size[2] = s.x;
            // Half the length of the straight part between the caps: size x 1 and y 3 give 1.5 -
            // 0.5 = 1. A capsule no taller than it is wide gives 0, a plain sphere.
            size[3] = std::max(0.0f, s.y * 0.5f - s.x * 0.5f);
            break;
        case Shape::Kind::Cylinder:
            size[0] = s.x, size[1] = s.y, size[2] = s.x;
            break;
    }
    // Keeps the index inside view.shapes whatever value the component holds.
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
        // A particle without a positive lifetime counts as newborn, which also avoids dividing by
        // zero.
        const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 0;
        const Vector3 streak = p.velocity * effect.stretch;
        // Halfway through its life (t = 0.5) a particle has 0.825 of its size and 0.75 of its
        // alpha; at the end it has 0.65 of its size and no alpha, so it fades out rather than
        // shrinking away.
        out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.size * (1 - 0.35f * t), p.color.r, p.color.g,
                               p.color.b, p.color.a * (1 - t * t), streak.x, streak.y, streak.z, 0.0f});
    }
}

Mat4 LocalMatrix(const Transform& t) { return Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale()); }

// A bone's world matrix, composed up its chain of parents.
Mat4 WorldMatrix(const Transform& t) {
    // Walk keeps world matrices only on its call stack and may reach a bone after the mesh that
    // uses it, so the chain is multiplied afresh here, each parent on the left.
    Mat4 m = LocalMatrix(t);
    for (const Transform* p = t.parent(); p; p = p->parent()) m = LocalMatrix(*p) * m;
    return m;
}

// A point on the Catmull-Rom curve through b and c (a and d their neighbours), t from 0 at b to 1 at c.
Vector3 CatmullRom(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float t) {
    // At t = 0 the sum is 2b and at t = 1 it is 2c, which the final half turns into exactly b and
    // c, so neighbouring pieces meet without a gap.
    const float t2 = t * t, t3 = t2 * t;
    return (b * 2.0f + (c - a) * t + (a * 2.0f - b * 5.0f + c * 4.0f - d) * t2 + (b * 3.0f - a - c * 3.0f + d) * t3) *
           0.5f;
}

// The ribbon a blade swept: its samples joined by a smooth curve (a fast swing turns far between two frame
// steps), fading with age, brightest along the tip's edge (the trail shader's profile).
void AddTrail(const BladeTrail& trail, double now, std::vector<BladeTrail::Sample>& samples, std::vector<float>& out) {
    trail.Samples(samples);
    // A ribbon needs two samples to span, and the lifetime is a divisor below.
    if (samples.size() < 2 || trail.lifetime <= 0) return;
    constexpr int kSteps = 4;  // curve points between two samples
    struct Point {
        Vector3 base, tip;
        float alpha;
    };
    Point previous{};
    bool havePrevious = false;
    const size_t n = samples.size();
    // Adds the quad between two curve points as two triangles, six vertices of kTrailFloats each.
    auto emit = [&](const Point& a, const Point& b) {
        const Color c = trail.color;
        auto vertex = [&](Vector3 p, float alpha, float across) {
            // Colour is multiplied by alpha here, so a faded vertex adds nothing in any channel.
            const float k = c.a * alpha;
            out.insert(out.end(), {p.x, p.y, p.z, c.r * k, c.g * k, c.b * k, k, across, 0.0f, 0.0f});
        };
        vertex(a.base, a.alpha, 0), vertex(a.tip, a.alpha, 1), vertex(b.tip, b.alpha, 1);
        vertex(a.base, a.alpha, 0), vertex(b.tip, b.alpha, 1), vertex(b.base, b.alpha, 0);
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        // The first and last samples stand in for the neighbours they lack, so two samples are
        // enough for a curve.
        const BladeTrail::Sample& s0 = samples[i == 0 ? 0 : i - 1];
        const BladeTrail::Sample& s1 = samples[i];
        const BladeTrail::Sample& s2 = samples[i + 1];
        const BladeTrail::Sample& s3 = samples[std::min(i + 2, n - 1)];
        // Later pieces skip k = 0, since that point is the end of the piece before and is already
        // in previous. Three samples thus give 5 + 4 = 9 points and 8 quads.
        for (int k = (i == 0 ? 0 : 1); k <= kSteps; ++k) {
            const float t = static_cast<float>(k) / kSteps;
            const double time = s1.time + (s2.time - s1.time) * t;
            // Age follows the time interpolated between the samples, so the fade is smooth along
            // the curve. Squared below, a point at half its lifetime keeps a quarter of its alpha.
            const float age = static_cast<float>((now - time) / trail.lifetime);
            const float life = std::clamp(1.0f - age, 0.0f, 1.0f);
            const Point p{CatmullRom(s0.base, s1.base, s2.base, s3.base, t),
                          CatmullRom(s0.tip, s1.tip, s2.tip, s3.tip, t), life * life};
            if (havePrevious) emit(previous, p);
            previous = p;
            havePrevious = true;
        }
    }
}

void AddGlint(const BladeTrail& trail, double now, std::vector<BladeTrail::Sample>& samples, std::vector<Glint>& out) {
    const float phase = trail.GlintAt(now);
    // A negative phase means that no glint is showing.
    if (phase < 0) return;
    trail.Samples(samples);
    if (samples.empty()) return;
    const BladeTrail::Sample& s = samples.back();
    // A star that slides from the middle of the blade to its tip, swelling and fading.
    Glint g;
    // Phase 0 puts the star a fifth of the way from base to tip, phase 1 at the tip.
    g.position = s.base + (s.tip - s.base) * (0.2f + 0.8f * phase);
    const float swell = std::sin(phase * 3.14159265f);
    // The size grows from 0.147 at phase 0 to 0.42 at phase 0.5.
    g.size = 0.42f * (0.35f + 0.65f * swell);
    g.turn = phase * 1.2f;
    g.color = trail.glintColor;
    // The square root makes strength rise ahead of size: a swell of 0.25 already gives half the
    // glint colour's alpha.
    g.color.a *= std::sqrt(swell);
    out.push_back(g);
}

// Gathers one root's tree into the chosen view. Gather makes a new one for each root, while out
// and foundSky are references shared by them all. With particles false, as for the inset, sky
// lights are ignored as well.
struct Walker {
    FrameItems& out;
    ViewItems* view;
    bool particles;
    const GatherContext& context;
    double now;  // scaled game time, for flashes
    bool& foundSky;

    void AddMesh(const MeshRenderer& renderer, const Mat4& world) {
        if (!context.contentDir || !context.models || renderer.mesh.empty()) return;
        const GpuModel* model = context.models->Get(*context.contentDir, renderer.mesh.path, context.late);
        // A mesh with no model yet is left out of this frame; the next gather asks again.
        if (!model) return;
        MeshDraw draw;
        draw.model = model;
        draw.world = world;
        draw.tint = renderer.tint;
        draw.glow = renderer.FlashAt(now);
        draw.castShadow = renderer.castShadow;
        draw.receiveShadows = renderer.receiveShadows;
        if (!model->skinned()) {
            view->rigid.push_back(draw);
            return;
        }
        if (!context.skins) return;
        // Counted in joints, not floats: 288 floats already stored make this model start at joint
        // 24. It must be read before the loop below appends.
        draw.firstJoint = static_cast<int>(view->joints.size() / kJointFloats);
        // The list belongs to SkinBindings and is overwritten by the next Bones call, so it is
        // used up before another mesh is added.
        const std::vector<GameObject*>& bones = context.skins->Bones(renderer, *model);
        for (size_t j = 0; j < bones.size(); ++j) {
            // A joint without its bone keeps the bind pose at the object: its inverse bind is undone.
            const Mat4 joint = bones[j] ? WorldMatrix(bones[j]->transform()) * model->inverseBinds[j] : world;
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 4; ++col) view->joints.push_back(joint.at(row, col));
        }
        view->skinned.push_back(draw);
    }

    // Depth first, handing each child its parent's finished matrix. The object itself is not
    // tested for being active: the caller does that, Gather for roots and the loop below for
    // children, so an inactive object hides its whole subtree.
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
            } else if (const auto* sky = dynamic_cast<const SkyLight*>(c.get())) {
                // The first sky light in walk order wins, across all roots of the main view.
                if (particles && !foundSky) out.sky = *sky, foundSky = true;
            }
        }
        for (const Transform* child : t.children())
            if (child->gameObject().activeSelf()) Walk(child->gameObject(), world);
    }
};

}  // namespace

// Clearing the vectors keeps their capacity, so a steady scene soon stops allocating.
void ViewItems::Clear() {
    for (ShapeInstances& k : shapes) {
        k.casters.clear();
        k.others.clear();
    }
    rigid.clear();
    skinned.clear();
    joints.clear();
}

// Searches by name only when the renderer is new, its model has changed or a bound bone is gone;
// otherwise it just resolves the stored references.
const std::vector<GameObject*>& SkinBindings::Bones(const MeshRenderer& renderer, const GpuModel& model) {
    Entry& e = entries_[renderer.Handle()];
    bool bound = e.model == &model;
    // Joints already known to have no bone do not force a rebind, or the search and the log line
    // would repeat every frame. A bone added later under such a name is therefore found only at
    // the next rebind.
    for (size_t j = 0; bound && j < e.bones.size(); ++j)
        if (!e.missing[j] && !e.bones[j]) bound = false;  // a bone went since the last frame
    if (!bound) {
        e.model = &model;
        e.bones.assign(model.jointNames.size(), nullptr);
        e.missing.assign(model.jointNames.size(), false);
        std::string missing;
        for (size_t j = 0; j < model.jointNames.size(); ++j) {
            Transform* found = renderer.transform().FindDescendant(model.jointNames[j]);
            GameObject* bone = found ? &found->gameObject() : nullptr;
            e.bones[j] = bone;
            e.missing[j] = bone == nullptr;
            if (!bone) missing += (missing.empty() ? "" : ", ") + model.jointNames[j];
        }
        if (!missing.empty())
            Log::Error("renderer: " + ObjectPathOf(renderer.gameObject()) + " has no bone for the joints " + missing +
                       " of " + renderer.mesh.path + "; they stay at rest");
    }
    // Raw pointers are refreshed on each call into one buffer shared by all renderers, so a result
    // holds only until the next call.
    frameBones_.resize(e.bones.size());
    for (size_t j = 0; j < e.bones.size(); ++j) frameBones_[j] = e.bones[j].Get();
    return frameBones_;
}

void SkinBindings::Sweep() {
    // Erasing returns the next entry, so the iterator advances in only one of the two branches.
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
    out.trails.clear();
    out.glints.clear();
    // Trails come from their system and not from the walk, so the root a blade hangs under plays
    // no part here.
    if (const TrailSystem* trails = world.FindSystem<TrailSystem>()) {
        for (const BladeTrail* trail : trails->trails()) {
            if (!trail->isActiveAndEnabled()) continue;
            AddTrail(*trail, now, out.samples, out.trails);
            AddGlint(*trail, now, out.samples, out.glints);
        }
    }
    out.canvas = nullptr;
    out.insetRoot = nullptr;
    out.sky = SkyLook{};
    bool foundSky = false;
    for (const GameObject* root : world.Roots()) {
        if (!root->activeSelf() || root->IsDestroying()) continue;
        // Tested before the inset, so a name given to both counts as the canvas. The first match
        // is kept, and further roots of that name are skipped without being drawn in a view.
        if (root->name() == options.canvasRoot) {
            if (!out.canvas) out.canvas = root;
            continue;  // the canvas draws in the UI pass, its effects too
        }
        if (!options.insetRoot.empty() && root->name() == options.insetRoot) {
            out.insetRoot = root;
            const Transform& t = root->transform();
            // The same matrix Walk computes for this root from the identity, kept for use after
            // the gather.
            out.insetWorld = Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
            Walker{out, &out.inset, false, context, now, foundSky}.Walk(*root, Mat4{});
            continue;
        }
        Walker{out, &out.main, true, context, now, foundSky}.Walk(*root, Mat4{});
    }
}

}  // namespace platform::gl
