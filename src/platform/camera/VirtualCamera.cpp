/*
 * Chooses one of the enabled virtual cameras each step and moves a single shared view pose towards
 * it with an eased blend. Cameras register with the world's CameraBrain when enabled and leave
 * when disabled; its Step asks the chosen one for a pose, blends from the pose held when the
 * choice changed, then adds that camera's noise. Field of view is not blended but switches with
 * the choice. NarrowScreenShare drives both the extra look offset and the widening of the view on
 * narrow screens. WorldToViewport reads the stored pose, so it fails until a step has found a
 * camera.
 */
#include "platform/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/content/Fields.h"

namespace platform {

void CameraNoise::Describe(TypeBuilder<CameraNoise>& t) {
    t.Field("amplitudeGain", &CameraNoise::m_AmplitudeGain)
        .Field("frequencyGain", &CameraNoise::m_FrequencyGain)
        .Field("amplitude", &CameraNoise::amplitude)
        .Field("frequency", &CameraNoise::frequency);
}

Vector3 CameraNoise::Offset(double time) const {
    const double a = static_cast<double>(amplitude) * m_AmplitudeGain;
    const double w = 2.0 * kPi * frequency * m_FrequencyGain;
    // A zero frequency must return here too, or the phases alone would leave a constant offset.
    if (a == 0 || w == 0) return {};
    // Three incommensurate sines per axis read as noise and need no state.
    auto wave = [&](double phase, double k) {
        // The weights 0.6 and 0.4 add up to 1, so each wave stays within a. With amplitude 0.1 and
        // gain 2, x and y stay within 0.2 and z within 0.06.
        return static_cast<float>(
            a * (std::sin(w * time * k + phase) * 0.6 + std::sin(w * time * k * 2.31 + phase * 1.7) * 0.4));
    };
    return {wave(0.3, 1.0), wave(1.9, 0.83), wave(4.1, 0.71) * 0.3f};
}

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
    t.Field("priority", &VirtualCamera::priority_)
        .Field("lookAt", &VirtualCamera::lookAt_)
        .Field("lookAtOffset", &VirtualCamera::lookAtOffset_)
        .Field("fieldOfView", &VirtualCamera::fieldOfView_)
        .Field("narrowScreenView", &VirtualCamera::narrowScreenView_)
        .Range(0.2, 1)
        .Field("narrowScreenLookOffset", &VirtualCamera::narrowScreenLookOffset_);
}

// How narrow the screen is, from 0 at 16:9 or wider to 1 at 9:16 or taller; a square screen gives
// about 0.64.
float NarrowScreenShare(float aspect) {
    constexpr float kWide = 16.0f / 9.0f, kTall = 9.0f / 16.0f;
    return std::clamp((kWide - aspect) / (kWide - kTall), 0.0f, 1.0f);
}

// Widens the vertical angle on screens narrower than 16:9 so that a chosen share of the 16:9 width
// stays in view. For 60 degrees on a square screen, narrowScreenView 1 keeps the full width and
// gives about 91.5 degrees; 0.5 keeps 0.68 of it and gives about 70. An aspect of 0 or less
// returns the angle unchanged, before it could divide.
float FitFieldOfView(float verticalFov, float aspect, float narrowScreenView) {
    constexpr float kWide = 16.0f / 9.0f;
    if (aspect >= kWide || aspect <= 0) return verticalFov;
    const float keep = 1 + (narrowScreenView - 1) * NarrowScreenShare(aspect);  // the share of the 16:9 width kept
    const float tanHalf = std::tan(verticalFov * kDeg2Rad * 0.5f) * kWide * keep / aspect;
    return std::clamp(2 * std::atan(tanHalf) * kRad2Deg, 1.0f, 110.0f);
}

bool CameraBrain::WorldToViewport(Vector3 world, float aspect, Vector2& ndc) const {
    if (!hasPose_) return false;
    const Vector3 d = world - position_;
    const float depth = Vector3::Dot(rotation_ * Vector3::Forward(), d);
    // Points behind the camera or almost level with it have no usable projection; ndc is then left
    // untouched.
    if (depth <= 1e-3f) return false;
    const float tanHalf = std::tan(FieldOfViewFor(aspect) * kDeg2Rad * 0.5f);
    // Dividing by depth and the half-angle's tangent puts the view's edges at -1 and 1: 5 units up
    // at depth 10 with a tangent of 0.5 gives y = 1.
    ndc = {Vector3::Dot(rotation_ * Vector3::Right(), d) / depth / (tanHalf * aspect),
           Vector3::Dot(rotation_ * Vector3::Up(), d) / depth / tanHalf};
    return true;
}

void VirtualCamera::OnEnable() { gameObject().world().GetSystem<CameraBrain>().Register(*this); }
void VirtualCamera::OnDisable() { gameObject().world().GetSystem<CameraBrain>().Unregister(*this); }

void VirtualCamera::DesiredPose(Vector3& position, Quaternion& rotation, float aspect) const {
    position = transform().position();
    rotation = transform().rotation();
    if (Transform* target = lookAt_.Get()) {
        const Vector3 offset = lookAtOffset_ + narrowScreenLookOffset_ * NarrowScreenShare(aspect);
        const Vector3 dir = target->position() + offset - position;
        // With the target practically at the camera there is no direction to look in, so the
        // transform's own rotation stays.
        if (dir.Length() > 1e-4f) rotation = Quaternion::LookRotation(dir);
    }
}

void CameraBrain::Register(VirtualCamera& c) {
    // Grows with every registration, so among equal priorities the camera enabled last wins in
    // Step.
    c.activationOrder_ = nextOrder_++;
    cameras_.push_back(&c);
}

void CameraBrain::Unregister(VirtualCamera& c) { std::erase(cameras_, &c); }

void CameraBrain::Step() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : cameras_) {
        if (!best || c->priority() > best->priority() ||
            (c->priority() == best->priority() && c->activationOrder() > best->activationOrder()))
            best = c;
    }
    if (!best) return;
    Vector3 targetPos;
    Quaternion targetRot;
    best->DesiredPose(targetPos, targetRot, aspect_);
    // The blend starts from the pose shown now, even halfway through another blend, so the view
    // doesn't jump. The first camera ever has no pose to leave, so its blend counts as finished
    // and it applies at once.
    if (best != live_.Get()) {
        blendFromPos_ = position_;
        blendFromRot_ = rotation_;
        blendElapsed_ = hasPose_ ? 0 : blendTime;
        live_ = best;
    }
    blendElapsed_ = std::min(blendTime, blendElapsed_ + static_cast<float>(Clock::kFixedStep));
    const float t = blendTime > 0 ? blendElapsed_ / blendTime : 1;
    // Smoothstep: the blend starts and ends at zero speed. A quarter of the way through, t = 0.25
    // gives about 0.16.
    const float eased = t * t * (3 - 2 * t);
    // The target is asked for anew each step, so the blend follows a moving camera and, once
    // finished, sits exactly on it.
    position_ = Vector3::Lerp(blendFromPos_, targetPos, eased);
    rotation_ = Quaternion::Slerp(blendFromRot_, targetRot, eased);
    // Added after the blend and turned into the view's axes. The pose is rebuilt from the blend's
    // ends each step, so offsets don't pile up; unscaled time keeps the noise going in slow
    // motion.
    if (CameraNoise* noise = best->GetNoise())
        position_ += rotation_ * noise->Offset(best->gameObject().world().clock().unscaledTime());
    fov_ = best->fieldOfView();
    narrowView_ = best->narrowScreenView();
    hasPose_ = true;
}

void RegisterCameraTypes() {
    RegisterComponent<CameraNoise>("CameraNoise");
    RegisterComponent<VirtualCamera>("VirtualCamera");
}

}  // namespace platform
