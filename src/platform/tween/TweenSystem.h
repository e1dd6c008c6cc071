// The tween system: the world's running tweens, in reusable storage, stepped in the tween phase of the frame.
// Game code makes tweens through Tween.h; this header is for the engine, tests and benchmarks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/tween/Tween.h"

namespace platform {

class TweenSystem final : public System {
public:
    explicit TweenSystem(World& world);
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    FramePhase Phase() const override { return FramePhase::Tweens; }
    int Order() const override { return 0; }  // before the effects, which follow what tweens moved
    void Step() override;  // advances every tween made before this frame; steady state allocates nothing

    int ActiveCount() const { return active_; }        // running tweens, waiting ones included
    int KillAll(const Object& target, bool complete);  // as Tweens::KillAll
    void Reserve(size_t tweens);                       // storage for that many tweens at once

    // Makers behind the functions of Tween.h.
    Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    Tween To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration);
    Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
    // Punches and shakes always work on local values: Position means the local position for them.
    enum class TransformChannel { Position, LocalPosition, LocalScale, LocalRotation };
    Tween Move(Transform& transform, TransformChannel channel, Vector3 end, float duration);  // not rotation
    Tween Punch(Transform& transform, TransformChannel channel, Vector3 punch, float duration, int vibrato,
                float elasticity);
    Tween Shake(Transform& transform, TransformChannel channel, float duration, Vector3 strength, int vibrato,
                float randomness, bool fadeOut);
    Tween Text(std::function<std::string()> get, std::function<void(const std::string&)> set, std::string endText,
               float duration, bool scrambleNumerals, Object* target);

private:
    friend class Tween;
    struct Record;

    uint32_t Allocate();  // a free slot, reset, with the creation frame set
    Tween HandleOf(uint32_t index) const;
    Record* Find(uint32_t index, uint32_t generation);  // the live record or nullptr
    void StepOne(uint32_t index, double seconds);
    bool Begin(uint32_t index, Object* target);  // reads start values; false when the tween was dropped
    bool Apply(Record& r, Object* target, float progress, bool end);  // false when a setter failed
    void Finish(uint32_t index, bool runCallback);                    // jumps to the end (starting it first if needed)
    void MarkDead(Record& r);
    bool RunCallback(uint32_t index, bool start);  // false when the callback killed its own tween
    template <class F>
    bool Safe(const char* where, Object* target, F&& f);
    Object* TargetOf(const Record& r) const;  // nullptr when the tween has none
    bool TargetGone(const Record& r) const;

    World& world_;
    std::vector<std::unique_ptr<Record>> slots_;  // records never move: setters may make tweens
    std::vector<uint32_t> free_;
    std::vector<uint32_t> order_;  // slot indices in creation order
    int active_ = 0;
};

}  // namespace platform
