// Where the canvas lands on a screen of any shape, where anchored rectangles end up (for the renderer, the
// pointer and game code alike) and which control a press reaches.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/content/Fields.h"
#include "platform/core/World.h"
#include "platform/render/CanvasLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace {

using platform::Vector2;

void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

Vector2 XY(platform::Vector3 v) { return {v.x, v.y}; }

// Checks the fit from pixels to canvas units without any World, so a failure here points at the
// arithmetic and not at anchors or transforms.
TEST(CanvasMetrics, TheShorterSideSpansTheReferencesShorterSide) {
    struct Case {
        int w, h;
        float scale;
        Vector2 visible;
        bool portrait;
    };
    // Each expected scale is the smaller of shorter side / 720 and longer side / 1280, and visible
    // is the screen divided by that scale. For 1170x2532 the ratios are 1.625 and 1.978, so 1.625
    // wins and 2532 / 1.625 gives 1558.15 units of height. For 1000x720 they are 1.0 and 0.78125,
    // so the longer side decides. A square screen counts as landscape.
    const Case cases[] = {
        {1280, 720, 1.0f, {1280, 720}, false},         // the reference itself
        {640, 360, 0.5f, {1280, 720}, false},          // smaller, same shape
        {1920, 720, 1.0f, {1920, 720}, false},         // wider: more canvas shows at the sides
        {720, 1280, 1.0f, {720, 1280}, true},          // a phone held upright: text keeps its size
        {1170, 2532, 1.625f, {720, 1558.15f}, true},   // a tall phone
        {1000, 720, 0.78125f, {1280, 921.6f}, false},  // squarish: the longer side keeps the reference's width
        {800, 800, 0.625f, {1280, 1280}, false},
    };
    for (const auto& c : cases) {
        const auto m = platform::CanvasMetrics::Fit(c.w, c.h);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_NEAR(m.scale, c.scale, 1e-4f) << what;
        ExpectNear(m.visible, c.visible, what + " visible");
        ExpectNear(m.centre, {c.w * 0.5f, c.h * 0.5f}, what + " centre");
        EXPECT_EQ(m.portrait, c.portrait) << what;
    }
}

// Tests build a tree with Add, call Layout for a screen size, then inspect the flat element list
// or the transforms. Element centres and presses are in pixels, while positions and sizes are in
// canvas units from the centre; at 1280x720 the scale is 1, so the two differ only by the centre
// (640, 360).
struct CanvasFixture : ::testing::Test {
    CanvasFixture() {
        // Read looks types up in the registry by name, so they have to be registered before a test
        // reads a field.
        platform::RegisterUITypes();
        canvas.AddComponent<platform::Canvas>();
    }
    // Members are initialised in the order they are declared, and both references below come out
    // of the world, so it has to stay first.
    platform::World world;
    platform::GameObject& canvas = world.CreateObject("Canvas");
    platform::CanvasSystem& system = world.GetSystem<platform::CanvasSystem>();

    // A rectangle anchored at one point of its parent (the centre unless given), with a graphic when sized.
    platform::GameObject& Add(const char* name, platform::GameObject& parent, Vector2 position, Vector2 size,
                              bool button = false, Vector2 anchor = {0.5f, 0.5f}) {
        auto& o = world.CreateObject(name, &parent.transform());
        // The position goes in before the RectTransform is added and counts as the offset from the
        // anchor: 120, -40 with the anchor {0, 1} reads back as anchoredPosition 120, -40.
        o.transform().SetLocalPosition({position.x, position.y, 0});
        auto& rect = o.AddComponent<platform::RectTransform>();
        rect.SetAnchors(anchor, anchor);
        rect.SetSizeDelta(size);
        // A width of zero or less gives no Image. The zero-sized Group and the stretched Bar,
        // whose width delta is -40, are therefore pure layout nodes.
        if (size.x > 0) o.AddComponent<platform::Image>();
        if (button) o.AddComponent<platform::Button>();
        return o;
    }
    // Sets a field from JSON text through its registered reader, so tests meet the same parsing
    // and errors as that reader gives. Both lookups are dereferenced directly: the component's
    // type must be registered and the field name must exist.
    void Read(platform::Component& c, const char* field, const char* json) {
        platform::ReadContext ctx("test", nullptr);
        platform::TypeRegistry::Get()
            .Find(c.TypeName())
            ->FindField(field)
            ->read(&c, nlohmann::ordered_json::parse(json), ctx);
    }
    // The screen is set and resolved before the elements are collected, because metrics() and the
    // rectangles depend on it. The list is a snapshot: after a change to the tree, a group or the
    // screen, call this again.
    std::vector<platform::CanvasElement> Layout(int w = 1280, int h = 720) {
        system.SetScreen(w, h);
        system.ResolveNow();
        std::vector<platform::CanvasElement> out;
        platform::LayoutCanvas(canvas, system.metrics(), out);
        return out;
    }
    // Returns a reference into the caller's list, so the list must outlive it. An object that was
    // not laid out throws, which ends the test as a failure, since a reference cannot stand for a
    // missing element.
    const platform::CanvasElement& Of(const std::vector<platform::CanvasElement>& all, const platform::GameObject& o) {
        if (const auto* e = platform::FindElement(all, &o)) return *e;
        throw std::runtime_error("not laid out");
    }
};

TEST_F(CanvasFixture, ChildrenSitAtTheirPositionInTheirParentTurnedAndScaled) {
    auto& panel = Add("Panel", canvas, {100, 50}, {400, 200});
    auto& label = Add("Label", panel, {10, -20}, {50, 20});
    auto& group = Add("Group", canvas, {-300, 0}, {0, 0});
    group.transform().SetLocalEulerAngles({0, 0, 90});
    group.transform().SetLocalScale({2, 2, 1});
    auto& turned = Add("Turned", group, {10, 0}, {20, 10});
    const auto all = Layout(640, 360);  // half the reference: everything at half scale about the centre

    // Pixel y grows upwards like canvas y: 50 units up is 25 px above the centre's 180. The label
    // adds its own offset to the panel's, (100 + 10, 50 - 20) = (110, 30), which halves to (55,
    // 15).
    ExpectNear(platform::ElementCentre(Of(all, panel)), {320 + 50, 180 + 25}, "panel");
    ExpectNear(platform::ElementCentre(Of(all, label)), {320 + 55, 180 + 15}, "label nested in the panel");
    // Turned a quarter counter-clockwise and doubled: +10 along x lands 20 canvas units up.
    ExpectNear(platform::ElementCentre(Of(all, turned)), {320 - 150, 180 + 10}, "turned child");
    EXPECT_EQ(Of(all, label).depth, 1);
}

// What is drawn where is where game code finds it: a coin flying to the coin display's world position lands on
// the display, whichever edge the display is anchored to and whatever the screen's shape.
TEST_F(CanvasFixture, AnchorsFollowTheScreensEdgesAndTheTransformsAgreeWithTheDrawing) {
    auto& coins = Add("Coins", canvas, {120, -40}, {200, 50}, false, {0, 1});  // 120 in from the left, 40 down
    auto& corner = Add("Corner", canvas, {-60, 30}, {40, 40}, false, {1, 0});
    struct Screen {
        int w, h;
        Vector2 coins, corner;  // canvas units from the centre
    };
    // The expected numbers are the visible canvas's edge plus the offset. Upright at 720x1280 the
    // left edge is -360 and the top 640, so the coins sit at (-240, 600). At 1170x2532 the visible
    // height is 1558.15, so the top is 779.08.
    const Screen screens[] = {
        {1280, 720, {-640 + 120, 360 - 40}, {640 - 60, -360 + 30}},
        {720, 1280, {-360 + 120, 640 - 40}, {360 - 60, -640 + 30}},
        {2560, 1440, {-640 + 120, 360 - 40}, {640 - 60, -360 + 30}},  // twice the reference: same canvas
        {1170, 2532, {-360 + 120, 779.08f - 40}, {360 - 60, -779.08f + 30}},
    };
    for (const auto& s : screens) {
        const auto all = Layout(s.w, s.h);
        const std::string what = std::to_string(s.w) + "x" + std::to_string(s.h);
        ExpectNear(XY(coins.transform().position()), s.coins, what + " coins, as game code reads it");
        ExpectNear(XY(corner.transform().position()), s.corner, what + " corner");
        // The metrics are those of the screen Layout has just set, so ToPixels maps the same
        // canvas position that was read from the transform to where the element is drawn.
        const auto& m = system.metrics();
        ExpectNear(platform::ElementCentre(Of(all, coins)), m.ToPixels(s.coins), what + " coins, as drawn");
    }
    // Four screens later the offset from the anchor is unchanged; only the resolved position has
    // moved with the edges.
    ExpectNear(coins.GetComponent<platform::RectTransform>()->anchoredPosition(), {120, -40}, "the authored offset");
}

TEST_F(CanvasFixture, StretchedAnchorsSizeTheRectangleByTheParentsAndTheSafeAreaBoundsTheRoot) {
    auto& bar = Add("Bar", canvas, {0, -50}, {-40, 100}, false, {0, 1});
    // With anchors apart on x, the width is the parent's width plus the delta: 1280 - 40 = 1240 in
    // landscape and 720 - 40 = 680 in portrait. On y the anchors coincide, so the height stays the
    // plain 100.
    bar.GetComponent<platform::RectTransform>()->SetAnchors({0, 1}, {1, 1});  // the top edge, 20 in at each side
    auto& child = Add("Child", bar, {0, 0}, {10, 10}, false, {1, 0.5f});
    Layout(1280, 720);
    auto* rect = bar.GetComponent<platform::RectTransform>();
    ExpectNear(rect->size(), {1240, 100}, "landscape width");
    ExpectNear(XY(bar.transform().position()), {0, 310}, "landscape");
    // The child hangs on the bar's right edge, so its x is half the resolved width, 1240 / 2 =
    // 620. This fails if children are placed before their parent's stretched size is known.
    ExpectNear(XY(child.transform().position()), {620, 310}, "the child at the bar's right end");
    Layout(720, 1280);
    ExpectNear(rect->size(), {680, 100}, "portrait width");
    ExpectNear(XY(child.transform().position()), {340, 590}, "portrait");
    // A notch of 90 px and a home bar of 60 px on a 720x1280 screen (scale 1).
    system.SetScreen(720, 1280, {0, 90, 0, 60});
    // No Layout call comes between: the transform already answers for the new safe area after
    // SetScreen alone. The top anchor moves down by the 90 px inset, giving 640 - 90 - 50 = 500.
    ExpectNear(XY(bar.transform().position()), {0, 640 - 90 - 50}, "below the notch");
    ExpectNear(system.safeMin(), {-360, -640 + 60}, "safe bottom");
}

TEST_F(CanvasFixture, APortraitVariantReplacesWhatItNamesAndCodesMovesSurviveAScreenChange) {
    auto& button = Add("Fight", canvas, {400, -100}, {300, 100});
    auto* rect = button.GetComponent<platform::RectTransform>();
    // The variant names anchors, position and scale but no size, so the checks below can tell
    // replaced values from inherited ones.
    Read(*rect, "portrait", R"({"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "position": [0, 200], "scale": 1.2})");
    Layout(1280, 720);
    ExpectNear(XY(button.transform().position()), {400, -100}, "landscape");
    Layout(720, 1280);
    ExpectNear(XY(button.transform().position()), {0, -640 + 200}, "portrait: bottom edge");
    EXPECT_FLOAT_EQ(button.transform().localScale().x, 1.2f);
    ExpectNear(rect->size(), {300, 100}, "the size it does not name stays");
    // Returning to landscape must restore the base values, including the scale of 1 that the
    // variant had overridden.
    Layout(1280, 720);
    ExpectNear(XY(button.transform().position()), {400, -100}, "back in landscape");
    EXPECT_FLOAT_EQ(button.transform().localScale().x, 1.0f);

    // A move made by code (a tween's burst) keeps its offset when the anchors' point moves.
    auto& coin = Add("Coin", canvas, {0, 0}, {40, 40}, false, {0, 1});
    Layout(1280, 720);
    // The first layout puts the coin at the corner (-640, 360), and this moves it to (-610, 350).
    // On the wider screen the corner is at x = -960, so the coin must be at -930: the 30 is kept
    // as an offset, not the old absolute position.
    coin.transform().SetLocalPosition(coin.transform().localPosition() + platform::Vector3{30, -10, 0});
    Layout(1920, 720);
    ExpectNear(XY(coin.transform().position()), {-960 + 30, 360 - 10}, "the moved coin on a wider screen");
}

TEST_F(CanvasFixture, AMisspeltPortraitValueIsAContentErrorNamingIt) {
    auto& rect = *Add("Fight", canvas, {0, 0}, {300, 100}).GetComponent<platform::RectTransform>();
    try {
        Read(rect, "portrait", R"({"postion": [0, 200]})");
        // FAIL returns from the test instead of throwing, so the handler below sees only what Read
        // throws.
        FAIL() << "no error";
    } catch (const platform::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("postion"), std::string::npos) << e.what();
    }
    // A known key with a value of the wrong type is an error too, not a silent default.
    EXPECT_THROW(Read(rect, "portrait", R"({"scale": "big"})"), platform::ContentError);
}

TEST_F(CanvasFixture, APressReachesTheButtonUnderTheTopmostGraphic) {
    auto& start = Add("Start", canvas, {0, 0}, {200, 100}, true);
    // The label is the topmost graphic and has no Button itself, so the press has to be passed up
    // to its parent's.
    auto& label = Add("Label", start, {0, 0}, {200, 100});  // a label over its own button still presses it
    auto& other = Add("Other", canvas, {300, 0}, {100, 100}, true);
    const auto all = Layout();
    auto* startButton = start.GetComponent<platform::Button>();
    EXPECT_EQ(platform::HitTestButton(all, {640, 360}), startButton);
    // The button's half size is 100 by 50, so 99 and 49 fall just inside, while 101 across falls
    // outside.
    EXPECT_EQ(platform::HitTestButton(all, {640 + 99, 360 + 49}), startButton) << "inside the corner";
    EXPECT_EQ(platform::HitTestButton(all, {640 + 101, 360}), nullptr) << "just outside";
    EXPECT_EQ(platform::HitTestButton(all, {940, 360}), other.GetComponent<platform::Button>());
    (void)label;
}

TEST_F(CanvasFixture, APanelDrawnOverAButtonBlocksItUnlessItsGroupLetsPressesThrough) {
    auto& start = Add("Start", canvas, {0, 0}, {200, 100}, true);
    auto& modal = Add("Modal", canvas, {0, 0}, {800, 400});  // later sibling: drawn on top, no button
    auto& close = Add("Close", modal, {0, -150}, {100, 50}, true);
    auto* startButton = start.GetComponent<platform::Button>();
    auto all = Layout();
    // The topmost graphic settles the press: the modal has no button on itself or above it, so the
    // result is null rather than the button underneath.
    EXPECT_EQ(platform::HitTestButton(all, {640, 360}), nullptr) << "the modal covers the start control";
    EXPECT_EQ(platform::HitTestButton(all, {640, 360 - 150}), close.GetComponent<platform::Button>());

    auto& group = modal.AddComponent<platform::CanvasGroup>();
    group.alpha = 0.5f;
    // interactable and blocksRaycasts are separate switches. The first makes the group's buttons
    // refuse presses while its graphics still stop them; the second, turned off below, lets the
    // press go on to what lies beneath. Half alpha does not change blocking.
    group.interactable = false;
    all = Layout();
    EXPECT_FLOAT_EQ(Of(all, close).alpha, 0.5f) << "the group's alpha reaches its children";
    EXPECT_EQ(platform::HitTestButton(all, {640, 360 - 150}), nullptr) << "a locked group's button takes no press";
    EXPECT_EQ(platform::HitTestButton(all, {640, 360}), nullptr) << "but still blocks what lies under it";
    group.blocksRaycasts = false;
    all = Layout();
    EXPECT_EQ(platform::HitTestButton(all, {640, 360}), startButton) << "a group that does not block";
    modal.SetActive(false);
    EXPECT_EQ(platform::HitTestButton(Layout(), {640, 360}), startButton);
}

TEST_F(CanvasFixture, ADisabledOrNonInteractableButtonTakesNoPress) {
    auto& start = Add("Start", canvas, {0, 0}, {200, 100}, true);
    auto* button = start.GetComponent<platform::Button>();
    button->SetInteractable(false);
    EXPECT_EQ(platform::HitTestButton(Layout(), {640, 360}), nullptr);
    // Made interactable again first, so that the next check depends on the enabled flag alone.
    button->SetInteractable(true);
    button->SetEnabled(false);
    EXPECT_EQ(platform::HitTestButton(Layout(), {640, 360}), nullptr);
}

TEST_F(CanvasFixture, APanelComesInAfterItsDelayAndTakesPressesOnlyOnceIn) {
    auto& panel = Add("GameOver", canvas, {0, 0}, {600, 400}, true);
    // Switched off while it is set up, so that delay and duration are in place when activation
    // starts the entrance.
    panel.SetActive(false);
    auto& group = panel.AddComponent<platform::CanvasGroup>();
    auto& entrance = panel.AddComponent<platform::PanelEntrance>();
    Read(entrance, "delay", "0.51");
    Read(entrance, "duration", "0.25");
    world.clock().SetTimeScale(0.25f);  // slow motion: the entrance keeps to real time
    panel.SetActive(true);
    int frames = 0;
    // Activation has to set alpha to 0 at once, or the loop would end with no frames counted. The
    // cap of 200 turns an entrance that never starts into a failed check instead of an endless
    // loop.
    while (group.alpha <= 0 && frames < 200) {
        world.Step();
        ++frames;
    }
    // At 60 steps a second, 0.51 s is 30.6 frames, so frame 31 is the first one past the delay.
    // Counted in slowed time it would be frame 123.
    EXPECT_EQ(frames, 31) << "visible from the first frame after its delay";
    EXPECT_LT(panel.transform().localScale().x, 1.0f) << "it grows in";
    EXPECT_EQ(platform::HitTestButton(Layout(), {640, 360}), nullptr) << "no press while it comes in";
    // 31 + 16 = 47 frames make 0.783 s, past the 0.51 + 0.25 = 0.76 s at which the entrance ends.
    for (int i = 0; i < 16; ++i) world.Step();
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    EXPECT_FLOAT_EQ(panel.transform().localScale().x, 1.0f);
    EXPECT_EQ(platform::HitTestButton(Layout(), {640, 360}), panel.GetComponent<platform::Button>());
    panel.SetActive(false);
    panel.SetActive(true);
    // Checked without a step in between, so the panel cannot show for one frame at the full alpha
    // left from last time.
    EXPECT_FLOAT_EQ(group.alpha, 0.0f) << "shown again, it comes in again";
}

}  // namespace
