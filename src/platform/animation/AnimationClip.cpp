// Clip sampling and the clip file reader.
#include "platform/animation/AnimationClip.h"

#include <algorithm>

#include "platform/animation/ObjectReader.h"
#include "platform/content/Assets.h"
#include "platform/content/Fields.h"

namespace platform {
namespace {

using animation_detail::Num;
using animation_detail::ObjectReader;
using Json = nlohmann::ordered_json;

// The index of the last key at or before `seconds` (0 when every key is later).
template <class Key>
size_t KeyBefore(const std::vector<Key>& keys, float seconds) {
    // upper_bound finds the first key later than seconds, and the one before it is wanted: with
    // keys at 0, 0.6 and 1.2 and 0.7 seconds, it stops at index 2 and the result is 1. A key
    // exactly at seconds counts as reached.
    auto it = std::upper_bound(keys.begin(), keys.end(), seconds, [](float t, const Key& k) { return t < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

// Value is the type the JSON value is read as before it goes into the key. The scopes carry the
// list index and field into the error's path. The clip's length must already be known, since times
// are checked against it.
template <class Key, class Value>
void ReadKeys(const Json& list, std::vector<Key>& out, float length, ReadContext& ctx) {
    out.clear();
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Scope scope(ctx, i);
        ObjectReader key(list[i], ctx, {"time", "value"});
        Key k;
        key.Required("time", k.time);
        Value value{};
        key.Required("value", value);
        k.value = value;
        if (k.time < 0 || k.time > length) {
            ReadContext::Scope at(ctx, "time");
            ctx.Fail("the time " + Num(k.time) + " is outside the clip (0 to " + Num(length) + ")");
        }
        // Equal times are refused as well, so the gap between two neighbouring keys is above 0 and
        // the sampling functions can divide by it.
        if (!out.empty() && k.time <= out.back().time) {
            ReadContext::Scope at(ctx, "time");
            ctx.Fail("keys must be in ascending time");
        }
        out.push_back(k);
    }
}

}  // namespace

bool RotationKeysAround(const std::vector<RotationKey>& keys, float seconds, Quaternion& a, Quaternion& b, float& t) {
    const size_t i = KeyBefore(keys, seconds);
    a = keys[i].value;
    // On this path b and t are left untouched, so the caller may use only a. A key hit exactly
    // also ends here, since a blend would give that key's own value.
    if (i + 1 >= keys.size() || seconds <= keys[i].time) return false;
    b = keys[i + 1].value;
    // With keys at 0 and 0.6, a time of 0.15 seconds gives 0.25.
    t = (seconds - keys[i].time) / (keys[i + 1].time - keys[i].time);
    return true;
}

Quaternion SampleRotation(const std::vector<RotationKey>& keys, float seconds) {
    Quaternion a, b;
    float t;
    return RotationKeysAround(keys, seconds, a, b, t) ? Quaternion::Slerp(a, b, t) : a;
}

Vector3 SamplePosition(const std::vector<PositionKey>& keys, float seconds) {
    const size_t i = KeyBefore(keys, seconds);
    // The same cases as for rotations: before the first key, exactly on a key, and from the last
    // key on, the value is returned unblended.
    if (i + 1 >= keys.size() || seconds <= keys[i].time) return keys[i].value;
    const PositionKey& a = keys[i];
    const PositionKey& b = keys[i + 1];
    return Vector3::Lerp(a.value, b.value, (seconds - a.time) / (b.time - a.time));
}

Vector3 AnimationClip::RootOffset(float seconds) const {
    // Checked here because SamplePosition needs at least one key.
    return rootMotion.empty() ? Vector3{} : SamplePosition(rootMotion, seconds);
}

// Reads the length first, because keys and events are checked against it, then bones, root motion
// and events. A nested scope is open while its part is read, so a failure names the exact place in
// the file.
std::shared_ptr<AnimationClip> LoadAnimationClip(AssetDatabase& assets, const std::string& path) {
    const Json& json = assets.Json(path);
    ReadContext ctx(path, &assets);
    auto clip = std::make_shared<AnimationClip>();
    clip->path = path;
    ObjectReader root(json, ctx, {"length", "loop", "bones", "rootMotion", "events"});
    root.Required("length", clip->length);
    // The animator divides event times by the length, so 0 cannot be let through.
    if (clip->length <= 0) {
        ReadContext::Scope scope(ctx, "length");
        ctx.Fail("a clip must last longer than 0 seconds");
    }
    root.Optional("loop", clip->loop);

    const Json& bones = root.List("bones");
    {
        ReadContext::Scope scope(ctx, "bones");
        for (size_t i = 0; i < bones.size(); ++i) {
            ReadContext::Scope at(ctx, i);
            ObjectReader bone(bones[i], ctx, {"bone", "rotation", "position"});
            BoneCurve curve;
            bone.Required("bone", curve.bone);
            if (curve.bone.empty()) {
                ReadContext::Scope s(ctx, "bone");
                ctx.Fail("the bone name is empty");
            }
            // WritePoses relies on one curve per bone: two would write to the same slot while
            // slerps are still pending.
            for (const BoneCurve& other : clip->curves)
                if (other.bone == curve.bone) {
                    ReadContext::Scope s(ctx, "bone");
                    ctx.Fail("the bone '" + curve.bone + "' already has curves in this clip");
                }
            {
                ReadContext::Scope s(ctx, "rotation");
                ReadKeys<RotationKey, Quaternion>(bone.List("rotation"), curve.rotation, clip->length, ctx);
            }
            {
                ReadContext::Scope s(ctx, "position");
                ReadKeys<PositionKey, Vector3>(bone.List("position"), curve.position, clip->length, ctx);
            }
            if (curve.rotation.empty() && curve.position.empty())
                ctx.Fail("the bone has neither rotation nor position keys");
            clip->curves.push_back(std::move(curve));
        }
    }
    {
        ReadContext::Scope scope(ctx, "rootMotion");
        ReadKeys<PositionKey, Vector3>(root.List("rootMotion"), clip->rootMotion, clip->length, ctx);
    }

    const Json& events = root.List("events");
    ReadContext::Scope scope(ctx, "events");
    for (size_t i = 0; i < events.size(); ++i) {
        ReadContext::Scope at(ctx, i);
        ObjectReader event(events[i], ctx, {"time", "function", "stringParameter"});
        AnimationEvent e;
        event.Required("time", e.time);
        event.Required("function", e.function);
        event.Optional("stringParameter", e.stringParameter);
        if (e.time < 0 || e.time > clip->length) {
            ReadContext::Scope s(ctx, "time");
            ctx.Fail("the time " + Num(e.time) + " is outside the clip (0 to " + Num(clip->length) + ")");
        }
        if (e.function.empty()) {
            ReadContext::Scope s(ctx, "function");
            ctx.Fail("the function name is empty");
        }
        // Put together once at load, so that firing an event builds no string.
        e.where = "animation event " + e.function;
        clip->events.push_back(std::move(e));
    }
    // Authored order among events at one time is kept.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return clip;
}

}  // namespace platform
