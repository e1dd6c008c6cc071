// Where the canvas lands in a window and which control a press reaches: the geometry the window relies on.
#include <gtest/gtest.h>

#include "platform/content/Fields.h"
#include "platform/core/World.h"
#include "platform/render/CanvasLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace {

using platform::Vector2;

// The 0.01 tolerance lets expected values be written rounded: 2275.56 stands for 1280 / 0.5625 =
// 2275.555... Failures are reported at these lines rather than at the caller, so the label in
// `what` is what tells the checks apart.
void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

// Scale is the smaller of w / 1280 and h / 720, and visible is the window size divided by that
// scale. For 720x1280 the ratios are 0.5625 and about 1.78, so 0.5625 wins and the visible height
// grows past 720.
TEST(CanvasMetrics, TheReferenceFitsBySmallerRatioAroundTheWindowCentre) {
    struct Case {
        int w, h;
        float scale;
        Vector2 visible;
    };
    const Case cases[] = {
        {1280, 720, 1.0f, {1280, 720}},      // the reference itself
        {640, 360, 0.5f, {1280, 720}},       // smaller, same shape
        {1920, 720, 1.0f, {1920, 720}},      // wider: height decides, more canvas shows at the sides
        {720, 1280, 0.5625f, {1280, 2275.56f}},  // portrait: width decides
    };
    for (const auto& c : cases) {
        const auto m = platform::CanvasMetrics::Fit(c.w, c.h);
        EXPECT_NEAR(m.scale, c.scale, 1e-4f) << c.w << "x" << c.h;
        ExpectNear(m.visible, c.visible, "visible");
        ExpectNear(m.centre, {c.w * 0.5f, c.h * 0.5f}, "centre");
    }
}

// `world` must stay declared before `canvas`, because members initialise in declaration order and
// the canvas is created from the world. Each test gets its own fixture, so objects never carry
// over between tests.
struct CanvasFixture : ::testing::Test {
    platform::World world;
    platform::GameObject& canvas = world.CreateObject("Canvas");

    platform::GameObject& Add(const char* name, platform::GameObject& parent, Vector2 position, Vector2 size,
                              bool button = false) {
        auto& o = world.CreateObject(name, &parent.transform());
        o.transform().SetLocalPosition({position.x, position.y, 0});
        // A zero width leaves the object without an Image, which makes a plain transform node that
        // only positions its children. The height is not looked at.
        if (size.x > 0) o.AddComponent<platform::Image>().SetSize(size);
        if (button) o.AddComponent<platform::Button>();
        return o;
    }
    std::vector<platform::CanvasElement> Layout(int w = 1280, int h = 720) {
        std::vector<platform::CanvasElement> out;
        platform::LayoutCanvas(canvas, platform::CanvasMetrics::Fit(w, h), out);
        return out;
    }
    // The result points into the caller's vector, so that vector has to outlive it; the tests keep
    // it in a local named `all`.
    const platform::CanvasElement& Of(const std::vector<platform::CanvasElement>& all, const platform::GameObject& o) {
        for (const auto& e : all)
            if (e.object == &o) return e;
        // ASSERT macros need a function returning void, so a missing element throws instead, which
        // gtest reports as a failure of the test.
        throw std::runtime_error("not laid out");
    }
};

TEST_F(CanvasFixture, ChildrenSitAtTheirParentsAnchorPlusTheirPositionTurnedAndScaled) {
    auto& panel = Add("Panel", canvas, {100, 50}, {400, 200});
    auto& label = Add("Label", panel, {10, -20}, {50, 20});
    auto& group = Add("Group", canvas, {-300, 0}, {0, 0});  // no graphic: a point
    group.transform().SetLocalEulerAngles({0, 0, 90});
    group.transform().SetLocalScale({2, 2, 1});
    auto& turned = Add("Turned", group, {10, 0}, {20, 10});
    const auto all = Layout(640, 360);  // half the reference: everything at half scale about the centre

    // Window y grows upwards here: the panel's +50 becomes +25 above the centre at scale 0.5. The
    // label adds its own offset first, (100 + 10, 50 - 20) = (110, 30), and is then halved to (55,
    // 15).
    ExpectNear(platform::ElementCentre(Of(all, panel)), {320 + 50, 180 + 25}, "panel");
    ExpectNear(platform::ElementCentre(Of(all, label)), {320 + 55, 180 + 15}, "label nested in the panel");
    // Turned a quarter counter-clockwise and doubled: +10 along x lands 20 canvas units up.
    ExpectNear(platform::ElementCentre(Of(all, turned)), {320 - 150, 180 + 10}, "turned child");
    EXPECT_EQ(Of(all, label).depth, 1);
}

TEST_F(CanvasFixture, AnAnchorPicksThePointOfTheParentRectangle) {
    // Registration has to come before the lookup below, which dereferences the results of Find and
    // FindField without checking them.
    platform::RegisterUITypes();
    auto& panel = Add("Panel", canvas, {0, 0}, {400, 200});
    auto& corner = world.CreateObject("Corner", &panel.transform());
    auto& image = corner.AddComponent<platform::Image>();
    platform::ReadContext ctx("test", nullptr);
    // The anchor is set through the registered field reader, from JSON. [1, 0] means full right
    // and bottom, half of 400 and half of 200 away from the panel's centre.
    platform::TypeRegistry::Get().Find("Image")->FindField("anchor")->read(&image, nlohmann::ordered_json::parse("[1, 0]"),
                                                                         ctx);
    image.SetSize({10, 10});
    const auto all = Layout();
    ExpectNear(platform::ElementCentre(Of(all, corner)), {640 + 200, 360 - 100}, "bottom-right anchor");
}

TEST_F(CanvasFixture, InactiveObjectsAndTheirChildrenAreLeftOut) {
    auto& shown = Add("Shown", canvas, {0, 0}, {10, 10});
    auto& hidden = Add("Hidden", canvas, {0, 0}, {10, 10});
    // This object is never deactivated itself, so its absence from the layout can only come from
    // its parent.
    auto& inside = Add("Inside", hidden, {0, 0}, {10, 10});
    hidden.SetActive(false);
    const auto all = Layout();
    // ASSERT rather than EXPECT, so that an empty layout stops the test before all[0] is read.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].object, &shown);
    (void)inside;
}

TEST_F(CanvasFixture, APressReachesTheButtonUnderTheTopmostGraphic) {
    auto& start = Add("Start", canvas, {0, 0}, {200, 100}, true);
    auto& label = Add("Label", start, {0, 0}, {200, 100});  // a label over its own button still presses it
    auto& other = Add("Other", canvas, {300, 0}, {100, 100}, true);
    const auto all = Layout();
    auto* startButton = start.GetComponent<platform::Button>();
    EXPECT_EQ(platform::HitTestButton(all, {640, 360}), startButton);
    // At 1280x720 the scale is 1, so canvas units equal window units. The button reaches 100
    // sideways and 50 up and down from (640, 360), which puts 99 and 49 just inside and 101 just
    // outside.
    EXPECT_EQ(platform::HitTestButton(all, {640 + 99, 360 + 49}), startButton) << "inside the corner";
    EXPECT_EQ(platform::HitTestButton(all, {640 + 101, 360}), nullptr) << "just outside";
    EXPECT_EQ(platform::HitTestButton(all, {940, 360}), other.GetComponent<platform::Button>());
    (void)label;
}

TEST_F(CanvasFixture, APanelDrawnOverAButtonBlocksIt) {
    auto& start = Add("Start", canvas, {0, 0}, {200, 100}, true);
    auto& modal = Add("Modal", canvas, {0, 0}, {800, 400});  // later sibling: drawn on top, no button
    auto& close = Add("Close", modal, {0, -150}, {100, 50}, true);
    auto all = Layout();
    EXPECT_EQ(platform::HitTestButton(all, {640, 360}), nullptr) << "the modal covers the start control";
    EXPECT_EQ(platform::HitTestButton(all, {640, 360 - 150}), close.GetComponent<platform::Button>());
    modal.SetActive(false);
    // The layout is a snapshot: the old vector still holds the modal's element, so it must be
    // rebuilt after the active state changes.
    all = Layout();
    EXPECT_EQ(platform::HitTestButton(all, {640, 360}), start.GetComponent<platform::Button>());
}

TEST_F(CanvasFixture, ADisabledOrNonInteractableButtonTakesNoPress) {
    auto& start = Add("Start", canvas, {0, 0}, {200, 100}, true);
    auto* button = start.GetComponent<platform::Button>();
    button->SetInteractable(false);
    EXPECT_EQ(platform::HitTestButton(Layout(), {640, 360}), nullptr);
    // Interactable is restored first so that the second check depends on the enabled flag alone.
    button->SetInteractable(true);
    button->SetEnabled(false);
    EXPECT_EQ(platform::HitTestButton(Layout(), {640, 360}), nullptr);
}

}  // namespace
