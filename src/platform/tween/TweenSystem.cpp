// Tween storage and stepping: slots reused through a free list, stepped in creation order, with the value
// kinds (getter and setter, transform channels, punches, shakes, text reveal) evaluated in place.
#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace platform {
namespace {

// Selects which Record fields are in use and which branch of Begin and Apply handles them. Float,
// Vector, Colour and Text go through the caller's getter and setter, while Channel, Punch and
// Shake read and write a Transform directly, so those three depend on a target that is one. A new
// kind needs a maker and a case in both switches, and if it works on a Transform, a place in the
// check in SetTarget.
enum class Kind : uint8_t { Float, Vector, Colour, Channel, Punch, Shake, Text };

// Frame steps of 1/60 s must land exactly on durations like 0.25 s.
constexpr double kEpsilon = 1e-7;
constexpr int kMaxPathSegments = 512;  // a 50 s shake at vibrato 10; keeps a typo from allocating gigabytes

// A '<' opens a tag when a letter, '/' or '#' follows it and a '>' comes before the next '<' or
// line break. At the start of "<b>Hi" `end` becomes 3. "<3" and an unclosed "<b" count as plain
// glyphs; `end` is then left untouched, so callers read it only after a true result. Needs i <
// s.size().
bool IsTagStart(const std::string& s, size_t i, size_t& end) {
    if (s[i] != '<' || i + 1 >= s.size()) return false;
    const char c = s[i + 1];
    if (!(std::isalpha(static_cast<unsigned char>(c)) || c == '/' || c == '#')) return false;
    for (size_t j = i + 1; j < s.size(); ++j) {
        if (s[j] == '>') {
            end = j + 1;
            return true;
        }
        if (s[j] == '<' || s[j] == '\n') return false;
    }
    return false;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte length of the code point starting at i.
size_t GlyphLength(const std::string& s, size_t i) {
    // At least one byte is counted even when s[i] is itself a continuation byte, so loops over
    // malformed text still move forward.
    size_t j = i + 1;
    while (j < s.size() && IsContinuationByte(s[j])) ++j;
    return j - i;
}

// "<b>Hé</b>" gives 2. Tags must be skipped the same way here, in GlyphOffset and in the reveal
// loop of Apply, or the reveal would count different glyphs than it shows.
int CountGlyphs(const std::string& s) {
    int count = 0;
    for (size_t i = 0; i < s.size();) {
        size_t end;
        if (IsTagStart(s, i, end)) {
            i = end;
            continue;
        }
        i += GlyphLength(s, i);
        ++count;
    }
    return count;
}

// Byte offset of glyph `index` (tags before it skipped), or the string's size when there are fewer glyphs.
size_t GlyphOffset(const std::string& s, int index) {
    int count = 0;
    for (size_t i = 0; i < s.size();) {
        size_t end;
        if (IsTagStart(s, i, end)) {
            i = end;
            continue;
        }
        if (count == index) return i;
        i += GlyphLength(s, i);
        ++count;
    }
    // For "<b>Hi</b>", index 0 gives 3, index 1 gives 4 and index 2 gives 9, the size, so
    // appending from there adds nothing.
    return s.size();
}

Vector3 PathAt(const std::vector<Vector3>& path, float u, bool smooth) {
    const int segments = static_cast<int>(path.size()) - 1;
    if (segments <= 0) return {};
    const float x = math::Clamp01(u) * static_cast<float>(segments);
    // At u = 1, x equals the segment count; the cap then picks the last segment with f = 1 instead
    // of reading past the last point.
    const int k = std::min(static_cast<int>(x), segments - 1);
    float f = x - static_cast<float>(k);
    if (smooth) f = f * f * (3 - 2 * f);
    return Vector3::Lerp(path[static_cast<size_t>(k)], path[static_cast<size_t>(k) + 1], f);
}

// Vibrato 10 over 0.5 s gives 5 segments; over 0.1 s it gives 1, raised to 2. Two is the minimum
// because the path is zero at both ends and needs a point between them to move at all.
int SegmentsFor(int vibrato, float duration) {
    const float wanted = static_cast<float>(std::max(vibrato, 0)) * std::max(duration, 0.0f);
    return std::clamp(static_cast<int>(wanted), 2, kMaxPathSegments);
}

}  // namespace

// Held through a pointer, so a reference stays valid when a callback makes tweens and slots_
// grows. Allocate sets used, Begin sets started, MarkDead sets dead, and the sweep in Step clears
// used. Between dead and the sweep the contents stay in place, so a setter that kills its own
// tween is not destroyed while it runs.
struct TweenSystem::Record {
    // Goes up each time the slot is freed. A handle carries the number its tween was made with, so
    // an old handle cannot reach the slot's next tween.
    uint32_t generation = 1;
    bool used = false;
    bool dead = false;
    bool started = false;
    bool unscaled = false;
    bool hasTarget = false;
    bool scramble = false;
    bool fadeOut = true;
    Kind kind = Kind::Float;
    TransformChannel channel = TransformChannel::Position;
    Ease ease = Ease::OutQuad;
    // Step skips the tween until the frame count has passed this value.
    int64_t createdFrame = 0;
    ObjectHandle target{};
    double elapsed = 0;  // seconds since creation, the delay included
    float delay = 0;
    float duration = 0;

    float fromF = 0, toF = 0;
    Vector3 fromV{}, toV{};  // punch vector or shake strength in toV
    Color fromC{}, toC{};
    Quaternion fromQ{};
    int vibrato = 10;
    float elasticity = 1;
    float randomness = 90;

    std::function<float()> getF;
    std::function<void(float)> setF;
    std::function<Vector3()> getV;
    std::function<void(Vector3)> setV;
    std::function<Color()> getC;
    std::function<void(Color)> setC;
    std::function<std::string()> getS;
    std::function<void(const std::string&)> setS;
    std::function<void()> onStart;
    std::function<void()> onComplete;

    std::vector<Vector3> path;  // punch and shake: offsets from the start, first and last zero
    std::string endText, startText, text;
    int endGlyphs = 0;

    // Releases whatever the callbacks captured and restores the defaults a maker may rely on. The
    // generation is left alone, since restarting it would revive old handles. Kind, channel, end
    // values and punch or shake settings also stay, because each maker writes the ones its kind
    // uses.
    void Reset() {
        dead = started = unscaled = hasTarget = scramble = false;
        fadeOut = true;
        ease = Ease::OutQuad;
        target = {};
        elapsed = 0;
        delay = duration = 0;
        getF = nullptr;
        setF = nullptr;
        getV = nullptr;
        setV = nullptr;
        getC = nullptr;
        setC = nullptr;
        getS = nullptr;
        setS = nullptr;
        onStart = nullptr;
        onComplete = nullptr;
        path.clear();
        endText.clear();
        startText.clear();
        text.clear();
    }
};

TweenSystem::TweenSystem(World& world) : world_(world) {}
// Defined here because destroying the owned records needs the complete Record type.
TweenSystem::~TweenSystem() = default;

// Reserves room for the index lists and record pointers; the records themselves are still
// allocated one by one on first use. free_ gets the same size because all tweens may end in one
// frame.
void TweenSystem::Reserve(size_t tweens) {
    slots_.reserve(tweens);
    order_.reserve(tweens);
    free_.reserve(tweens);
}

// Appending to order_ is what fixes the creation order, whichever slot is reused. An index enters
// free_ only as the sweep takes it out of order_, so it is never listed twice.
uint32_t TweenSystem::Allocate() {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<Record>());
    }
    Record& r = *slots_[index];
    r.Reset();
    r.used = true;
    r.createdFrame = world_.clock().frameCount();
    order_.push_back(index);
    ++active_;
    return index;
}

Tween TweenSystem::HandleOf(uint32_t index) const {
    return Tween(const_cast<TweenSystem*>(this), world_.Serial(), index, slots_[index]->generation);
}

// Gives null for a dead tween even before its slot is freed, so a killed tween reads as inactive
// at once.
TweenSystem::Record* TweenSystem::Find(uint32_t index, uint32_t generation) {
    if (index >= slots_.size()) return nullptr;
    Record& r = *slots_[index];
    return r.used && !r.dead && r.generation == generation ? &r : nullptr;
}

// Only marks; the slot is freed by the sweep in Step, which keeps order_ and the record intact for
// loops and callbacks in progress. The early return keeps active_ from being lowered twice for one
// tween.
void TweenSystem::MarkDead(Record& r) {
    if (r.dead) return;
    r.dead = true;
    --active_;
}

Object* TweenSystem::TargetOf(const Record& r) const { return r.hasTarget ? world_.Resolve(r.target) : nullptr; }

// A tween without a target is never gone. An object that still resolves but is being destroyed
// counts as gone, which TargetOf does not check.
bool TweenSystem::TargetGone(const Record& r) const {
    if (!r.hasTarget) return false;
    const Object* target = world_.Resolve(r.target);
    return !target || target->IsDestroying();
}

template <class F>
bool TweenSystem::Safe(const char* where, Object* target, F&& f) {
    // Reports whether `f` ran to its end, which Begin and Apply use to drop the tween. The casts
    // give null for a game object or a missing target, so the error is then reported without a
    // component.
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        world_.ReportError(where, dynamic_cast<Component*>(target), e.what());
    } catch (...) {
        world_.ReportError(where, dynamic_cast<Component*>(target), "unknown exception");
    }
    return false;
}

// --- makers ---

Tween TweenSystem::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    // The makers only store their arguments: no getter, setter or random draw runs before Begin,
    // so settings chained afterwards still apply.
    const uint32_t i = Allocate();
    Record& r = *slots_[i];
    r.kind = Kind::Float;
    r.getF = std::move(get);
    r.setF = std::move(set);
    r.toF = end;
    r.duration = duration;
    return HandleOf(i);
}

Tween TweenSystem::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration) {
    const uint32_t i = Allocate();
    Record& r = *slots_[i];
    r.kind = Kind::Vector;
    r.getV = std::move(get);
    r.setV = std::move(set);
    r.toV = end;
    r.duration = duration;
    return HandleOf(i);
}

Tween TweenSystem::To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
    const uint32_t i = Allocate();
    Record& r = *slots_[i];
    r.kind = Kind::Colour;
    r.getC = std::move(get);
    r.setC = std::move(set);
    r.toC = end;
    r.duration = duration;
    return HandleOf(i);
}

Tween TweenSystem::Move(Transform& transform, TransformChannel channel, Vector3 end, float duration) {
    const uint32_t i = Allocate();
    Record& r = *slots_[i];
    r.kind = Kind::Channel;
    // A Channel tween blends vectors and Apply has no rotation branch for it, so a rotation
    // request is stored as local position.
    r.channel = channel == TransformChannel::LocalRotation ? TransformChannel::LocalPosition : channel;
    r.hasTarget = true;
    r.target = transform.Handle();
    r.toV = end;
    r.duration = duration;
    return HandleOf(i);
}

Tween TweenSystem::Punch(Transform& transform, TransformChannel channel, Vector3 punch, float duration, int vibrato,
                         float elasticity) {
    const uint32_t i = Allocate();
    Record& r = *slots_[i];
    r.kind = Kind::Punch;
    r.channel = channel;
    r.hasTarget = true;
    r.target = transform.Handle();
    r.toV = punch;
    r.duration = duration;
    r.vibrato = vibrato;
    r.elasticity = math::Clamp01(elasticity);
    return HandleOf(i);
}

Tween TweenSystem::Shake(Transform& transform, TransformChannel channel, float duration, Vector3 strength, int vibrato,
                         float randomness, bool fadeOut) {
    const uint32_t i = Allocate();
    Record& r = *slots_[i];
    r.kind = Kind::Shake;
    r.channel = channel;
    r.hasTarget = true;
    r.target = transform.Handle();
    r.toV = strength;
    r.duration = duration;
    r.vibrato = vibrato;
    r.randomness = std::clamp(randomness, 0.0f, 180.0f);
    r.fadeOut = fadeOut;
    return HandleOf(i);
}

Tween TweenSystem::Text(std::function<std::string()> get, std::function<void(const std::string&)> set,
                        std::string endText, float duration, bool scrambleNumerals, Object* target) {
    const uint32_t i = Allocate();
    Record& r = *slots_[i];
    r.kind = Kind::Text;
    r.getS = std::move(get);
    r.setS = std::move(set);
    r.endText = std::move(endText);
    // Counted once here because every step needs it to turn progress into a number of glyphs.
    r.endGlyphs = CountGlyphs(r.endText);
    r.text.reserve(r.endText.size() + 16);
    r.scramble = scrambleNumerals;
    r.duration = duration;
    if (target) {
        r.hasTarget = true;
        r.target = target->Handle();
    }
    return HandleOf(i);
}

// --- stepping ---

void TweenSystem::Step() {
    const int64_t frame = world_.clock().frameCount();
    // Read once per frame, so a callback that changes the time scale affects these tweens from the
    // next frame. At scale 0 the step is 0 s: a scaled tween without delay still begins, then
    // holds its start value.
    const double scaled = Clock::kFixedStep * static_cast<double>(world_.clock().timeScale());
    // Tweens made by callbacks during this loop are appended to order_ and wait for the next frame.
    const size_t count = order_.size();
    for (size_t k = 0; k < count; ++k) {
        const uint32_t index = order_[k];
        const Record& r = *slots_[index];
        // A tween made in frame 5 is skipped for the rest of frame 5 and first stepped in frame 6.
        if (r.dead || r.createdFrame >= frame) continue;
        StepOne(index, r.unscaled ? Clock::kFixedStep : scaled);
    }
    // Free the slots of ended tweens; order_ keeps its capacity, so a steady frame allocates nothing.
    size_t kept = 0;
    // Runs over the whole list rather than `count`, so tweens both made and killed during the loop
    // are freed too. Compacting in place keeps the creation order: [3, 0, 5] with 0 dead becomes
    // [3, 5].
    for (size_t k = 0; k < order_.size(); ++k) {
        const uint32_t index = order_[k];
        Record& r = *slots_[index];
        if (r.dead) {
            r.used = false;
            ++r.generation;
            r.Reset();
            free_.push_back(index);
        } else {
            order_[kept++] = index;
        }
    }
    order_.resize(kept);
}

// Advances one tween in a fixed order: target check, time, start, value, completion. The target is
// checked first so that a dropped tween runs no getter, setter or callback.
void TweenSystem::StepOne(uint32_t index, double seconds) {
    Record& r = *slots_[index];
    if (TargetGone(r)) {
        MarkDead(r);
        return;
    }
    r.elapsed += seconds;
    if (!r.started) {
        if (r.elapsed + kEpsilon < r.delay) return;
        // Either call may leave the tween dead: Begin when the getter throws, RunCallback when
        // OnStart kills it. No value may be written after that.
        if (!Begin(index, TargetOf(r)) || !RunCallback(index, true)) return;
    }
    // Time beyond the delay counts towards the run: with a delay of 0.01 s and a step of 1/60 s,
    // the first value is taken about 0.0067 s in.
    const double run = r.elapsed - r.delay;
    // A duration of zero or less ends at the first step after the delay, which also keeps the
    // division below from dividing by zero.
    const bool end = r.duration <= 0 || run + kEpsilon >= r.duration;
    const float progress = end ? 1.0f : static_cast<float>(run / r.duration);
    if (!Apply(r, TargetOf(r), progress, end)) {
        MarkDead(r);
        return;
    }
    if (end) {
        // Marked dead before OnComplete runs, so the tween reads as inactive inside its own
        // callback and a Kill there does nothing.
        MarkDead(r);
        RunCallback(index, false);
    }
}

// Returns whether the tween may go on, which matters only after OnStart; for OnComplete the tween
// is already dead and the result is ignored.
bool TweenSystem::RunCallback(uint32_t index, bool start) {
    Record& r = *slots_[index];
    const uint32_t generation = r.generation;
    // Moved to a local so that it runs at most once, even if it kills or completes its own tween.
    // The member is then cleared explicitly because a moved-from std::function has an unspecified
    // state.
    std::function<void()> callback = std::move(start ? r.onStart : r.onComplete);
    if (start)
        r.onStart = nullptr;
    else
        r.onComplete = nullptr;
    if (!callback) return true;
    Object* target = TargetOf(r);
    // The callback may kill this tween; look it up again afterwards.
    world_.Guard(start ? "tween OnStart" : "tween OnComplete", dynamic_cast<Component*>(target), callback);
    return Find(index, generation) != nullptr;
}

// Reads the start value and, for punches and shakes, builds the whole path. Runs once per tween,
// since it sets started. For the Transform kinds the target must resolve, which both callers
// establish with TargetGone just before.
bool TweenSystem::Begin(uint32_t index, Object* target) {
    Record& r = *slots_[index];
    r.started = true;
    bool ok = true;
    switch (r.kind) {
        case Kind::Float:
            // Without a getter the start equals the end, so the setter receives the end value
            // throughout.
            ok = Safe("tween getter", target, [&] { r.fromF = r.getF ? r.getF() : r.toF; });
            break;
        case Kind::Vector:
            ok = Safe("tween getter", target, [&] { r.fromV = r.getV ? r.getV() : r.toV; });
            break;
        case Kind::Colour:
            ok = Safe("tween getter", target, [&] { r.fromC = r.getC ? r.getC() : r.toC; });
            break;
        case Kind::Text:
            ok = Safe("tween getter", target, [&] { r.startText = r.getS ? r.getS() : std::string(); });
            break;
        case Kind::Channel:
        case Kind::Punch:
        case Kind::Shake: {
            // A static cast suffices because the makers of these kinds store a Transform handle
            // and SetTarget refuses to replace it.
            auto* t = static_cast<Transform*>(target);
            switch (r.channel) {
                case TransformChannel::Position:
                    r.fromV = t->position();
                    break;
                case TransformChannel::LocalPosition:
                    r.fromV = t->localPosition();
                    break;
                case TransformChannel::LocalScale:
                    r.fromV = t->localScale();
                    break;
                case TransformChannel::LocalRotation:
                    r.fromQ = t->localRotation();
                    break;
            }
            break;
        }
    }
    if (!ok) {
        MarkDead(r);
        return false;
    }

    if (r.kind == Kind::Punch) {
        // Swings of decreasing size, alternately towards the punch and (scaled by elasticity) away from it.
        const int n = SegmentsFor(r.vibrato, r.duration);
        r.path.assign(static_cast<size_t>(n) + 1, Vector3{});
        for (int k = 1; k < n; ++k) {
            // With n = 5 and elasticity 1 the inner points are 1, -0.8, 0.6 and -0.4 times the
            // punch. With elasticity 0 the even points are zero, so the value returns to the start
            // without passing it.
            const float size = 1 - static_cast<float>(k - 1) / static_cast<float>(n);
            const float sign = (k % 2 == 1) ? 1.0f : -r.elasticity;
            r.path[static_cast<size_t>(k)] = r.toV * (size * sign);
        }
    } else if (r.kind == Kind::Shake) {
        // Each offset heads roughly opposite the previous one, strayed by up to `randomness` degrees per axis.
        // Unit directions scaled per axis by the strength keep every offset, and every blend of two, in bounds.
        RandomGenerator& random = world_.random();
        const int n = SegmentsFor(r.vibrato, r.duration);
        r.path.assign(static_cast<size_t>(n) + 1, Vector3{});
        // The draws happen when the shake begins, not when it is made, so a delay changes its
        // place in the shared random sequence.
        Vector3 direction =
            Quaternion::Euler(random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f), 0) * Vector3::Forward();
        for (int k = 1; k < n; ++k) {
            if (k > 1) {
                // With randomness 0 the stray is no rotation and each offset exactly reverses the
                // last, but the three numbers are still drawn.
                const Quaternion stray = Quaternion::Euler(random.Range(-r.randomness, r.randomness),
                                                           random.Range(-r.randomness, r.randomness),
                                                           random.Range(-r.randomness, r.randomness));
                direction = (stray * -direction).Normalized();
            }
            // Axes without strength do not take a share of the direction: a flat shake stays as strong.
            const Vector3 flat{r.toV.x != 0 ? direction.x : 0, r.toV.y != 0 ? direction.y : 0,
                               r.toV.z != 0 ? direction.z : 0};
            // A direction almost wholly along unused axes leaves too little to normalize, so it is
            // kept as it is; the strength then scales those axes to zero.
            if (flat.Length() > 1e-3f) direction = flat.Normalized();
            // With n = 5 the sizes are 1, 0.75, 0.5 and 0.25 before the final zero. n is at least
            // 2, so n - 1 is never zero.
            const float size = r.fadeOut ? 1 - static_cast<float>(k - 1) / static_cast<float>(n - 1) : 1.0f;
            Vector3 offset = Vector3::Scale(direction * size, r.toV);
            // Rounding must not push an axis past its strength.
            offset.x = std::clamp(offset.x, -std::fabs(r.toV.x), std::fabs(r.toV.x));
            offset.y = std::clamp(offset.y, -std::fabs(r.toV.y), std::fabs(r.toV.y));
            offset.z = std::clamp(offset.z, -std::fabs(r.toV.z), std::fabs(r.toV.z));
            r.path[static_cast<size_t>(k)] = offset;
        }
    }
    return true;
}

// Computes the value from the start and the progress, never from the previous step, so nothing
// accumulates and other writes to the same value are overwritten. The final step takes the stored
// end instead of a blend, which makes it exact. Returns false only when a setter throws; a missing
// setter counts as success.
bool TweenSystem::Apply(Record& r, Object* target, float progress, bool end) {
    const float e = end ? 1.0f : EaseAt(r.ease, progress);
    switch (r.kind) {
        case Kind::Float: {
            const float v = end ? r.toF : math::Lerp(r.fromF, r.toF, e);
            return !r.setF || Safe("tween setter", target, [&] { r.setF(v); });
        }
        case Kind::Vector: {
            const Vector3 v = end ? r.toV : Vector3::Lerp(r.fromV, r.toV, e);
            return !r.setV || Safe("tween setter", target, [&] { r.setV(v); });
        }
        case Kind::Colour: {
            const Color v = end ? r.toC : Color::Lerp(r.fromC, r.toC, e);
            return !r.setC || Safe("tween setter", target, [&] { r.setC(v); });
        }
        case Kind::Channel: {
            auto* t = static_cast<Transform*>(target);
            const Vector3 v = end ? r.toV : Vector3::Lerp(r.fromV, r.toV, e);
            if (r.channel == TransformChannel::Position)
                t->SetPosition(v);
            else if (r.channel == TransformChannel::LocalPosition)
                t->SetLocalPosition(v);
            else
                t->SetLocalScale(v);
            return true;
        }
        case Kind::Punch:
        case Kind::Shake: {
            auto* t = static_cast<Transform*>(target);
            // The ease shapes the movement along the path rather than its size. Punches are
            // smoothed between points, shakes go straight from one to the next.
            const Vector3 offset = end ? Vector3{} : PathAt(r.path, e, r.kind == Kind::Punch);
            switch (r.channel) {
                case TransformChannel::Position:
                case TransformChannel::LocalPosition:
                    t->SetLocalPosition(r.fromV + offset);
                    break;
                case TransformChannel::LocalScale:
                    t->SetLocalScale(r.fromV + offset);
                    break;
                case TransformChannel::LocalRotation:
                    // The last step restores the stored rotation itself, with no multiplication
                    // that could round it.
                    t->SetLocalRotation(end ? r.fromQ : r.fromQ * Quaternion::Euler(offset));
                    break;
            }
            return true;
        }
        case Kind::Text: {
            if (end) {
                r.text = r.endText;
            } else {
                // Rounds down, so a glyph appears only once its share is complete: 4 glyphs at 0.6
                // give 2.4, hence 2. The clamps cover eased values outside 0..1.
                const int revealed =
                    std::clamp(static_cast<int>(std::floor(math::Clamp01(e) * r.endGlyphs)), 0, r.endGlyphs);
                r.text.clear();
                int glyph = 0;
                const std::string& s = r.endText;
                for (size_t i = 0; i < s.size();) {
                    size_t tagEnd;
                    if (IsTagStart(s, i, tagEnd)) {
                        // Tags are copied even beyond the revealed part, so a half-revealed text
                        // never has an opening tag without its closing one.
                        r.text.append(s, i, tagEnd - i);
                        i = tagEnd;
                        continue;
                    }
                    const size_t length = GlyphLength(s, i);
                    if (glyph < revealed)
                        r.text.append(s, i, length);
                    else if (r.scramble)
                        r.text.push_back(static_cast<char>('0' + world_.random().Range(0, 10)));
                    i += length;
                    ++glyph;
                }
                // With start "abcdef", end "WXYZ" and 2 glyphs revealed, the text is "WXcdef"; the
                // surplus of a longer start text disappears only at the last step.
                if (!r.scramble) {
                    // The start text shows through past the revealed part, tags and all.
                    const size_t from = GlyphOffset(r.startText, revealed);
                    r.text.append(r.startText, from, std::string::npos);
                }
            }
            return !r.setS || Safe("tween setter", target, [&] { r.setS(r.text); });
        }
    }
    return true;
}

// Completes a tween at once, whatever remains of its delay or duration. If the target is gone, the
// tween is dropped without a value or callback.
void TweenSystem::Finish(uint32_t index, bool runCallback) {
    Record& r = *slots_[index];
    if (TargetGone(r)) {
        MarkDead(r);
        return;
    }
    // A tween still waiting is begun first, because a punch or shake needs its start value to
    // return to. OnStart therefore runs before OnComplete here as well.
    if (!r.started && (!Begin(index, TargetOf(r)) || !RunCallback(index, true))) return;
    if (r.dead) return;  // OnStart killed it, or ended the target
    Apply(r, TargetOf(r), 1.0f, true);
    MarkDead(r);
    if (runCallback) RunCallback(index, false);
}

// A component matches only tweens aimed at itself; a game object matches those aimed at it or at
// one of its components.
int TweenSystem::KillAll(const Object& target, bool complete) {
    const ObjectHandle handle = target.Handle();
    const auto* object = dynamic_cast<const GameObject*>(&target);
    // Kill as the list stands now; tweens made by completion callbacks live on.
    const size_t count = order_.size();
    int killed = 0;
    for (size_t k = 0; k < count; ++k) {
        const uint32_t index = order_[k];
        const Record& r = *slots_[index];
        // Checked on each pass, since a completion callback may have killed a later tween; that
        // one is then not counted.
        if (r.dead || !r.hasTarget) continue;
        bool match = r.target == handle;
        if (!match && object) {
            // A target that no longer resolves gives null here and so does not match.
            const auto* component = dynamic_cast<const Component*>(world_.Resolve(r.target));
            match = component && &component->gameObject() == object;
        }
        if (!match) continue;
        ++killed;
        if (complete)
            Finish(index, true);
        else
            MarkDead(*slots_[index]);
    }
    return killed;
}

// --- handle ---

TweenSystem* Tween::Live() const {
    const World* world = World::CurrentOrNull();
    // The world serial is compared before system_ is used, because the pointer may outlive the
    // system of a world that has ended.
    if (!system_ || !world || world->Serial() != world_) return nullptr;
    return system_->Find(index_, generation_) ? system_ : nullptr;
}

Tween& Tween::SetDelay(float seconds) {
    if (TweenSystem* s = Live()) s->slots_[index_]->delay = std::max(seconds, 0.0f);
    return *this;
}

// Changed midway, the value may jump at the next step, because Apply evaluates the new ease at the
// current progress.
Tween& Tween::SetEase(Ease ease) {
    if (TweenSystem* s = Live()) s->slots_[index_]->ease = ease;
    return *this;
}

// Affects only the steps still to come; elapsed time already counted is kept.
Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    if (TweenSystem* s = Live()) s->slots_[index_]->unscaled = ignoreTimeScale;
    return *this;
}

// Null removes the target, after which the tween is no longer dropped along with an object.
Tween& Tween::SetTarget(Object* target) {
    if (TweenSystem* s = Live()) {
        auto& r = *s->slots_[index_];
        // Transform tweens always keep their transform.
        if (r.kind == Kind::Channel || r.kind == Kind::Punch || r.kind == Kind::Shake) return *this;
        r.hasTarget = target != nullptr;
        r.target = target ? target->Handle() : ObjectHandle{};
    }
    return *this;
}

// Replaces any earlier callback rather than adding to it. Set after the tween has begun, it will
// not run.
Tween& Tween::OnStart(std::function<void()> callback) {
    if (TweenSystem* s = Live()) s->slots_[index_]->onStart = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenSystem* s = Live()) s->slots_[index_]->onComplete = std::move(callback);
    return *this;
}

// Without `complete` the value stays where the last step left it and no callback runs. The slot
// itself is freed by the next Step.
void Tween::Kill(bool complete) {
    TweenSystem* s = Live();
    if (!s) return;
    if (complete)
        s->Finish(index_, true);
    else
        s->MarkDead(*s->slots_[index_]);
}

bool Tween::IsActive() const { return Live() != nullptr; }

}  // namespace platform
