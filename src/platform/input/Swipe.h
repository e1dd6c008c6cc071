// Swipe gestures: pointer strokes (touch or mouse) that are long and quick enough become swipes in one of eight
// 45-degree sectors centred on the compass directions, routed to the handlers that the scene names. Keys can
// emit the same swipes.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace platform {

template <class T>
class TypeBuilder;

enum class SwipeDirection { North, NorthEast, East, SouthEast, South, SouthWest, West, NorthWest };

std::string_view DirectionName(SwipeDirection d);                   // "N", "NE", ... "NW"
std::optional<SwipeDirection> DirectionFromName(std::string_view);  // the inverse; nullopt for anything else
// The sector of a screen-space stroke (x right, y up); each sector spans 45 degrees centred on its direction.
SwipeDirection ClassifySwipe(Vector2 delta);

// What the gesture package knows of the finger that swiped.
struct SwipeFinger {
    int index = 0;            // which finger (0 for the mouse)
    Vector2 startPosition{};  // screen pixels, y up
    Vector2 endPosition{};
    Vector2 delta{};
    double duration = 0;   // seconds of unscaled time
    bool fromKey = false;  // emitted by a key rather than a stroke
};

// The scene's table of who handles which direction: an operation name on a target object.
struct SwipeRoute {
    static constexpr const char* kRecordName = "SwipeRoute";
    static void Describe(TypeBuilder<SwipeRoute>& t);
    std::string direction;  // "N", "NE", ... "NW"
    Ref<GameObject> target;
    std::string operation;  // called by name; the handler reads the finger through SwipeInput::CurrentFinger()
};

class SwipeRouter : public Component {
public:
    static void Describe(TypeBuilder<SwipeRouter>& t);
    void OnEnable() override;
    void OnDisable() override;
    void Route(SwipeDirection direction, const SwipeFinger& finger);

private:
    std::vector<SwipeRoute> routes_;
};

// Collects pointer events and keys in the input phase and turns them into swipes. A stroke becomes a swipe in
// the input phase where it first covers minDistance within maxDuration, classified by its travel so far,
// whether the finger has lifted or not; it swipes at most once.
class SwipeInput : public System {
public:
    explicit SwipeInput(World&) {}
    FramePhase Phase() const override { return FramePhase::Input; }
    void Step() override;

    // Pointer events in screen pixels (y up) and unscaled seconds; queued and read in the next input phase.
    void PointerDown(int finger, Vector2 position);
    void PointerMove(int finger, Vector2 position);
    void PointerUp(int finger, Vector2 position);
    void QueueSwipe(SwipeDirection direction);  // a key's swipe, delivered in the next input phase

    // Delivers a recognised swipe to the routers at once (the simulator's swipes, between frames).
    void Deliver(SwipeDirection direction, const SwipeFinger& finger);

    // The finger of the swipe being delivered; valid only inside a handler.
    static const SwipeFinger& CurrentFinger();

    // Hears every swipe this world delivers, before its handlers run (a run's recording of its inputs).
    std::function<void(SwipeDirection direction)> onDeliver;

    float minDistance = 60.0f;  // pixels a stroke must cover
    double maxDuration = 0.6;   // seconds a stroke may take

    void Register(SwipeRouter& r) { routers_.push_back(&r); }
    void Unregister(SwipeRouter& r) { std::erase(routers_, &r); }

private:
    struct Stroke {
        int finger = -1;
        Vector2 start{}, last{};
        double startTime = 0;
        bool active = false;
        bool swiped = false;  // this stroke has swiped already
    };
    struct Event {
        enum class Kind { Down, Move, Up, Key } kind;
        int finger;
        Vector2 position;
        SwipeDirection direction;
    };
    Stroke* StrokeOf(int finger, bool create);
    void Recognise(Stroke& s, double now);  // delivers the stroke's swipe once it qualifies
    std::vector<Event> queue_;
    std::array<Stroke, 10> strokes_{};
    std::vector<SwipeRouter*> routers_;
};

void RegisterInputTypes();

}  // namespace platform
