// Stroke recognition, the eight sectors, and routing to the handlers the scene names.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/content/Fields.h"
#include "platform/input/Swipe.h"

namespace {

using platform::SwipeDirection;
using platform::Vector2;

// Checks that strokes are sorted into eight directions and that recognised ones call the
// operations a scene names. At makes a stroke from an angle counted from east towards north, with
// y pointing up, and ClassifySwipe is tried directly on such strokes. The routing test instead
// feeds pointer events to SwipeInput, steps the world and reads from Catcher what SwipeRouter
// called. The types have to be registered before the routes are read, and the references resolved
// before the router is switched on.
Vector2 At(double degrees, float length = 100) {
    const double r = degrees * platform::kPi / 180.0;
    return {static_cast<float>(std::cos(r) * length), static_cast<float>(std::sin(r) * length)};
}

TEST(Swipe, StrokesFallIntoSectorsCentredOnTheCompassDirections) {
    struct Case {
        double degrees;
        SwipeDirection expected;
    };
    const Case cases[] = {
        {0, SwipeDirection::East},          {22.4, SwipeDirection::East},     {22.6, SwipeDirection::NorthEast},
        {90, SwipeDirection::North},        {135, SwipeDirection::NorthWest}, {180, SwipeDirection::West},
        {202.6, SwipeDirection::SouthWest}, {270, SwipeDirection::South},     {315, SwipeDirection::SouthEast},
        {337.4, SwipeDirection::SouthEast}, {337.6, SwipeDirection::East},    {-45, SwipeDirection::SouthEast}};
    for (const auto& c : cases) EXPECT_EQ(platform::ClassifySwipe(At(c.degrees)), c.expected) << c.degrees;
}

class Catcher : public platform::Component {
public:
    // These names are what the routes refer to under "operation", so they must match the JSON in
    // the test.
    static void Describe(platform::TypeBuilder<Catcher>& t) {
        t.Operation("SwipeWest", &Catcher::West).Operation("SwipeNorth", &Catcher::North);
    }
    // The finger is read during the call, so the recorded index shows that the handler sees the
    // finger of the stroke being delivered.
    void West() { hits.push_back("W " + std::to_string(platform::SwipeInput::CurrentFinger().index)); }
    void North() { hits.push_back("N"); }
    std::vector<std::string> hits;
};

struct SwipeRouting : ::testing::Test {
    void SetUp() override {
        platform::RegisterInputTypes();
        platform::RegisterComponent<Catcher>("Catcher");
    }
    // A player with the catcher and a router sending it west and north swipes.
    static Catcher& Routed(platform::World& world) {
        auto& target = world.CreateObject("Player");
        auto& catcher = target.AddComponent<Catcher>();
        auto& routerObject = world.CreateObject("Input");
        routerObject.SetActive(false);
        auto& router = routerObject.AddComponent<platform::SwipeRouter>();
        platform::ReadContext ctx("test", nullptr);
        platform::TypeRegistry::Get()
            .Find("SwipeRouter")
            ->FindField("routes")
            ->read(&router,
                   nlohmann::ordered_json::parse(R"([{"direction": "W", "target": "Player", "operation": "SwipeWest"},
                                          {"direction": "N", "target": "Player", "operation": "SwipeNorth"}])"),
                   ctx);
        ctx.ResolveReferences(nullptr, &world);
        routerObject.SetActive(true);
        return catcher;
    }
};

TEST_F(SwipeRouting, LongQuickStrokesReachTheNamedHandlersWithTheirFinger) {
    platform::World world;
    auto& catcher = Routed(world);

    auto& input = world.GetSystem<platform::SwipeInput>();
    input.PointerDown(2, {500, 300});
    input.PointerMove(2, {450, 305});
    input.PointerUp(2, {380, 310});  // 120 px west within one frame
    input.PointerDown(0, {100, 100});
    input.PointerUp(0, {100, 130});  // too short
    world.Step();
    EXPECT_EQ(catcher.hits, (std::vector<std::string>{"W 2"}));

    input.PointerDown(1, {0, 0});
    for (int i = 0; i < 60; ++i) world.Step();  // a second is too slow for a swipe
    input.PointerUp(1, {0, 200});
    input.QueueSwipe(SwipeDirection::North);  // a key
    input.QueueSwipe(SwipeDirection::East);   // nobody handles east
    world.Step();
    EXPECT_EQ(catcher.hits, (std::vector<std::string>{"W 2", "N"}));
}

TEST_F(SwipeRouting, AStrokeSwipesWhileTheFingerMovesAndOnlyOnce) {
    platform::World world;
    auto& catcher = Routed(world);
    auto& input = world.GetSystem<platform::SwipeInput>();

    input.PointerDown(0, {500, 300});
    input.PointerMove(0, {480, 300});  // 20 px: not yet
    world.Step();
    EXPECT_TRUE(catcher.hits.empty());
    input.PointerMove(0, {430, 300});  // 70 px west: a swipe, the finger still down
    world.Step();
    EXPECT_EQ(catcher.hits, (std::vector<std::string>{"W 0"}));
    input.PointerMove(0, {430, 500});  // the same stroke turning north swipes no more
    input.PointerUp(0, {430, 600});
    world.Step();
    EXPECT_EQ(catcher.hits, (std::vector<std::string>{"W 0"}));

    // The next stroke swipes again, and one that covers the distance only as the finger lifts still counts.
    input.PointerDown(0, {0, 0});
    input.PointerMove(0, {0, 30});
    input.PointerUp(0, {0, 90});
    world.Step();
    EXPECT_EQ(catcher.hits, (std::vector<std::string>{"W 0", "N"}));
}

}  // namespace
