// Animation clips: keyframed local bone rotations and positions, a root motion curve and timed events,
// loaded from content/animation/clips/*.json and shared by every animator that plays them.
//
//   {"length": 1.2, "loop": false,
//    "bones": [{"bone": "RightUpperArm",
//               "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.6, "value": [-80, 10, 0]}],
//               "position": [{"time": 0, "value": [0.2, 0, 0]}]}],
//    "rootMotion": [{"time": 0, "value": [0, 0, 0]}, {"time": 1.2, "value": [0, 0, 0.8]}],
//    "events": [{"time": 0.4, "function": "IOnActivateWeapon", "stringParameter": "IsHighAttack"}]}
//
// Times are seconds from the start of the clip, within [0, length], keys in ascending time. Rotations are Euler
// degrees, blended by slerp; positions are local positions, blended linearly; before the first key and after
// the last the nearest key holds. The root motion curve is the root's offset from where the clip started, in
// the animator object's own axes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class AssetDatabase;

struct RotationKey {
    float time = 0;  // seconds
    Quaternion value;
};

struct PositionKey {
    float time = 0;  // seconds
    Vector3 value;
};

// The curves of one bone, found by its object's name under the animator's object.
struct BoneCurve {
    std::string bone;
    std::vector<RotationKey> rotation;  // empty when the clip leaves the bone's rotation alone
    std::vector<PositionKey> position;  // empty when the clip leaves the bone's position alone
};

// A call by name that playback makes when it passes `time`.
struct AnimationEvent {
    float time = 0;        // seconds
    std::string function;  // the operation name components publish
    std::string stringParameter;
    std::string where;  // "animation event NAME", for the error boundary's log line
};

struct AnimationClip {
    std::string path;  // relative to the content folder
    float length = 1;  // seconds, above 0
    bool loop = false;
    std::vector<BoneCurve> curves;
    std::vector<PositionKey> rootMotion;  // empty: the clip has no root motion
    std::vector<AnimationEvent> events;   // in ascending time

    Vector3 RootOffset(float seconds) const;  // root offset at that clip time; zero without a curve
};

Quaternion SampleRotation(const std::vector<RotationKey>& keys, float seconds);  // keys must not be empty
// What SampleRotation slerps: the keys around `seconds` and how far between them it lies. False where no slerp is
// needed (at or before the first key, at the last or after it), with `a` the value. Keys must not be empty.
bool RotationKeysAround(const std::vector<RotationKey>& keys, float seconds, Quaternion& a, Quaternion& b, float& t);
Vector3 SamplePosition(const std::vector<PositionKey>& keys, float seconds);  // keys must not be empty

// Reads a clip file; a broken one is a ContentError naming the file and the JSON path.
std::shared_ptr<AnimationClip> LoadAnimationClip(AssetDatabase& assets, const std::string& path);

}  // namespace platform
