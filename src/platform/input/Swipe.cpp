/*
 * Turns queued pointer and key events into compass swipes and hands them to the scene's handlers.
 * Step empties the queue once per input phase, keeps a stroke for each finger that is down, and
 * lets Recognise decide when a stroke is long and quick enough. Deliver then passes the direction
 * to the registered routers, which send each matching route's operation to its target. While a
 * message is sent, a file-wide pointer names the finger, which is how a handler gets at it without
 * a parameter.
 */
#include "platform/input/Swipe.h"

#include <cmath>

#include "platform/content/Fields.h"

namespace platform {
namespace {

// Indexed by the value of SwipeDirection, so both must keep the same order: SouthEast is 3 and
// reads "SE".
constexpr std::array<std::string_view, 8> kNames = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
const SwipeFinger kNoFinger{};
// Never null: outside a delivery it points at the default finger, so CurrentFinger can always
// dereference it.
const SwipeFinger* gCurrentFinger = &kNoFinger;

}  // namespace

std::string_view DirectionName(SwipeDirection d) { return kNames[static_cast<size_t>(d)]; }

std::optional<SwipeDirection> DirectionFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<SwipeDirection>(i);
    return std::nullopt;
}

SwipeDirection ClassifySwipe(Vector2 delta) {
    // Angle counter-clockwise from east; sector k (of 45 degrees) is centred on k * 45.
    double degrees = std::atan2(delta.y, delta.x) * 180.0 / kPi;
    if (degrees < 0) degrees += 360.0;
    // Adding half a sector centres East on 0, and the modulo folds the top end back: 350 degrees
    // gives 372.5 / 45 = 8.28, so 8, then 0, East. A zero delta also lands on East.
    const int sector = static_cast<int>(std::floor((degrees + 22.5) / 45.0)) % 8;
    static constexpr SwipeDirection kBySector[8] = {
        SwipeDirection::East, SwipeDirection::NorthEast, SwipeDirection::North, SwipeDirection::NorthWest,
        SwipeDirection::West, SwipeDirection::SouthWest, SwipeDirection::South, SwipeDirection::SouthEast};
    return kBySector[sector];
}

void SwipeRoute::Describe(TypeBuilder<SwipeRoute>& t) {
    t.Field("direction", &SwipeRoute::direction)
        .Field("target", &SwipeRoute::target)
        .Field("operation", &SwipeRoute::operation);
}

void SwipeRouter::Describe(TypeBuilder<SwipeRouter>& t) { t.Field("routes", &SwipeRouter::routes_); }

void SwipeRouter::OnEnable() { gameObject().world().GetSystem<SwipeInput>().Register(*this); }
void SwipeRouter::OnDisable() { gameObject().world().GetSystem<SwipeInput>().Unregister(*this); }

void SwipeRouter::Route(SwipeDirection direction, const SwipeFinger& finger) {
    const std::string_view name = DirectionName(direction);
    for (const auto& route : routes_) {
        if (route.direction != name) continue;
        GameObject* target = route.target.Get();
        if (!target) continue;
        // A handler may deliver another swipe; putting the previous finger back lets the outer
        // handler go on reading its own.
        const SwipeFinger* previous = gCurrentFinger;
        gCurrentFinger = &finger;
        gameObject().world().SendMessage(*target, route.operation);
        gCurrentFinger = previous;
    }
}

const SwipeFinger& SwipeInput::CurrentFinger() { return *gCurrentFinger; }

void SwipeInput::PointerDown(int finger, Vector2 position) {
    queue_.push_back({Event::Kind::Down, finger, position, {}});
}
void SwipeInput::PointerMove(int finger, Vector2 position) {
    queue_.push_back({Event::Kind::Move, finger, position, {}});
}
void SwipeInput::PointerUp(int finger, Vector2 position) { queue_.push_back({Event::Kind::Up, finger, position, {}}); }
void SwipeInput::QueueSwipe(SwipeDirection direction) { queue_.push_back({Event::Kind::Key, 0, {}, direction}); }

// Looks for the finger's active stroke first, so a second Down restarts that stroke. With all ten
// slots in use a new finger gets null and is ignored until one lifts.
SwipeInput::Stroke* SwipeInput::StrokeOf(int finger, bool create) {
    for (auto& s : strokes_)
        if (s.active && s.finger == finger) return &s;
    if (!create) return nullptr;
    for (auto& s : strokes_)
        if (!s.active) return &s;
    return nullptr;
}

void SwipeInput::Deliver(SwipeDirection direction, const SwipeFinger& finger) {
    if (onDeliver) onDeliver(direction);
    // A handler can switch routers on or off, which changes routers_; the loop walks a copy.
    const auto routers = routers_;
    for (SwipeRouter* r : routers) r->Route(direction, finger);
}

void SwipeInput::Recognise(Stroke& s, double now) {
    // A stroke swipes the moment it has covered the distance, while the finger is still down, and only once:
    // what the finger does after that belongs to the same stroke.
    if (s.swiped) return;
    SwipeFinger finger{s.finger, s.start, s.last, s.last - s.start, now - s.startTime, false};
    // The distance is the straight line from the start, not the path travelled. Both limits are
    // inclusive: 60 pixels in 0.6 seconds still swipes.
    if (finger.delta.Length() < minDistance || finger.duration > maxDuration) return;
    s.swiped = true;
    Deliver(ClassifySwipe(finger.delta), finger);
}

void SwipeInput::Step() {
    if (queue_.empty()) return;
    // All events of one step share this time, so a Down and Up queued together have a duration of
    // 0.
    const double now = World::Current().clock().unscaledTime();
    // Events that handlers queue during delivery go into the emptied queue_ and wait for the next
    // step.
    auto events = std::move(queue_);
    queue_.clear();
    for (const Event& e : events) {
        switch (e.kind) {
            case Event::Kind::Key: {
                SwipeFinger finger;
                finger.fromKey = true;
                Deliver(e.direction, finger);
                break;
            }
            case Event::Kind::Down:
                if (Stroke* s = StrokeOf(e.finger, true)) *s = {e.finger, e.position, e.position, now, true, false};
                break;
            case Event::Kind::Move:
                if (Stroke* s = StrokeOf(e.finger, false)) {
                    s->last = e.position;
                    Recognise(*s, now);
                }
                break;
            case Event::Kind::Up: {
                Stroke* s = StrokeOf(e.finger, false);
                if (!s) break;
                s->last = e.position;
                // The lift position may be what completes the distance, so it is tested before the
                // slot is freed.
                Recognise(*s, now);
                s->active = false;
                break;
            }
        }
    }
}

void RegisterInputTypes() {
    RegisterRecord<SwipeRoute>();
    RegisterComponent<SwipeRouter>("SwipeRouter");
}

}  // namespace platform
