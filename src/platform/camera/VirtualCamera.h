// Virtual cameras: active cameras compete by priority and the brain blends the real camera to the live one.
// Noise (amplitude and frequency gains, both 0 = still) shakes the live camera.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace platform {

template <class T>
class TypeBuilder;

class CameraNoise : public Component {
public:
    static void Describe(TypeBuilder<CameraNoise>& t);
    float m_AmplitudeGain = 0;          // multiplies the profile's amplitude; 0 = no shake
    float m_FrequencyGain = 0;          // multiplies the profile's frequency; 0 = no shake
    float amplitude = 0.05f;            // profile: metres of offset at gain 1
    float frequency = 8.0f;             // profile: cycles per second at gain 1
    Vector3 Offset(double time) const;  // the noise offset at a time, deterministic
};

class VirtualCamera : public Component {
public:
    static void Describe(TypeBuilder<VirtualCamera>& t);
    void OnEnable() override;
    void OnDisable() override;

    int priority() const { return priority_; }
    void SetPriority(int p) { priority_ = p; }
    Transform* LookAt() const { return lookAt_.Get(); }
    void SetLookAt(Transform* target) { lookAt_ = target; }
    float fieldOfView() const { return fieldOfView_; }  // vertical, degrees, on a 16:9 screen
    float narrowScreenView() const { return narrowScreenView_; }
    // The camera's noise on its own object, or nullptr. The brain asks every frame.
    CameraNoise* GetNoise() const { return noise_.Get(gameObject()); }
    // The pose this camera wants on a screen of `aspect` (width over height): its transform, turned towards
    // the look-at target when there is one.
    void DesiredPose(Vector3& position, Quaternion& rotation, float aspect = 16.0f / 9.0f) const;
    int64_t activationOrder() const { return activationOrder_; }

private:
    int priority_ = 10;
    Ref<Transform> lookAt_;
    Vector3 lookAtOffset_{};  // world offset from the target's origin to the point looked at
    float fieldOfView_ = 50;
    // How much of the 16:9 view's width a portrait screen keeps (1: all of it, the view only grows taller;
    // less: it closes in on what the camera looks at, so a phone held upright shows the fight larger).
    float narrowScreenView_ = 1;
    // Added to the point looked at on a 9:16 screen (in proportion in between): looking lower lifts what the
    // camera frames up the screen, above the controls at a portrait screen's bottom.
    Vector3 narrowScreenLookOffset_{};
    int64_t activationOrder_ = 0;
    mutable ComponentCache<CameraNoise> noise_;
    friend class CameraBrain;
};

// How far a screen of `aspect` is from 16:9 towards 9:16: 0 at 16:9 and wider, 1 at 9:16 and narrower.
float NarrowScreenShare(float aspect);

// The vertical field of view that shows a camera authored for 16:9 on a screen of `aspect` (width over height):
// as authored on wider screens; on narrower ones it widens so that the 16:9 view's width stays in sight, down
// to `narrowScreenView` of that width on a 9:16 screen (in between, in proportion). At most 110 degrees.
float FitFieldOfView(float verticalFov, float aspect, float narrowScreenView = 1);

// Decides the live camera each frame and blends the output pose to it.
class CameraBrain : public System {
public:
    explicit CameraBrain(World&) {}
    FramePhase Phase() const override { return FramePhase::Cameras; }
    void Step() override;

    VirtualCamera* Live() const { return live_.Get(); }  // highest priority active camera; latest activated wins ties
    Vector3 position() const { return position_; }
    Quaternion rotation() const { return rotation_; }
    float fieldOfView() const { return fov_; }  // the live camera's, as authored for 16:9
    float FieldOfViewFor(float aspect) const { return FitFieldOfView(fov_, aspect, narrowView_); }
    // The shape of the screen the view is for (width over height), which the live camera may frame for;
    // 16:9 until the window says otherwise.
    void SetAspect(float aspect) { aspect_ = aspect > 0 ? aspect : 16.0f / 9.0f; }
    float aspect() const { return aspect_; }
    // A world point in the output view's normalised coordinates (-1..1 across the screen, y up) on a screen
    // of `aspect`; false before any camera has spoken or for a point behind the camera.
    bool WorldToViewport(Vector3 world, float aspect, Vector2& ndc) const;
    float blendTime = 0.8f;  // seconds of unscaled time for a cut between cameras

    void Register(VirtualCamera& c);
    void Unregister(VirtualCamera& c);

private:
    std::vector<VirtualCamera*> cameras_;
    int64_t nextOrder_ = 1;
    Ref<VirtualCamera> live_;
    Vector3 position_{};
    Quaternion rotation_{};
    Vector3 blendFromPos_{};
    Quaternion blendFromRot_{};
    float fov_ = 50;
    float narrowView_ = 1;
    float aspect_ = 16.0f / 9.0f;
    float blendElapsed_ = 0;
    bool hasPose_ = false;
};

void RegisterCameraTypes();

}  // namespace platform
