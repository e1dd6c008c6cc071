// Every control of the real match scene is big enough for a finger on a phone: laid out for a 390x844 CSS px
// screen at a pixel ratio of 3, upright and turned, each button's rectangle is at least 44x44 CSS px. Every
// screen is shown at once (the menu, the shop with its entries, the settings, the tutorial, the game-over
// panels with each of their controls), so a control hidden at the start is measured too.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/core/GameObject.h"
#include "platform/render/CanvasLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

namespace {

constexpr float kPixelRatio = 3;
constexpr float kLeastCssPx = 44;

void ShowAll(platform::Transform& t) {
    t.gameObject().SetActive(true);
    for (platform::Transform* child : t.children()) ShowAll(*child);
}

class ButtonSizeTest : public testing_support::GameFixture {};

TEST_F(ButtonSizeTest, EveryButtonIsAtLeast44CssPixelsEachWayOnAPhoneUprightAndTurned) {
    StartApp();
    Steps(2);  // the shop is built and the tutorial asked for
    platform::GameObject* canvasRoot = app->world().Find("Canvas");
    ASSERT_NE(canvasRoot, nullptr);
    ShowAll(canvasRoot->transform());
    Steps(90);  // the game-over panel's entrance, which grows it to its size, is over
    auto& canvas = app->world().GetSystem<platform::CanvasSystem>();

    struct Screen {
        int w, h;
    };
    for (const Screen s : {Screen{1170, 2532}, Screen{2532, 1170}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " px");
        canvas.SetScreen(s.w, s.h);
        canvas.ResolveNow();
        std::vector<platform::CanvasElement> elements;
        platform::LayoutCanvas(*canvasRoot, canvas.metrics(), elements);
        int buttons = 0;
        for (const platform::CanvasElement& e : elements) {
            if (!e.object->GetComponent<platform::Button>()) continue;
            ++buttons;
            const platform::Vector2 corner = e.frame.Apply(e.rectMin);
            const float w = std::hypot(e.frame.Apply({e.rectMax.x, e.rectMin.y}).x - corner.x,
                                       e.frame.Apply({e.rectMax.x, e.rectMin.y}).y - corner.y) /
                            kPixelRatio;
            const float h = std::hypot(e.frame.Apply({e.rectMin.x, e.rectMax.y}).x - corner.x,
                                       e.frame.Apply({e.rectMin.x, e.rectMax.y}).y - corner.y) /
                            kPixelRatio;
            const std::string path = platform::ObjectPathOf(*e.object);
            EXPECT_GE(w, kLeastCssPx) << path << " is " << w << " CSS px wide";
            EXPECT_GE(h, kLeastCssPx) << path << " is " << h << " CSS px tall";
            // Whole on the screen, so the finger reaches all of it.
            for (const platform::Vector2 p : {e.frame.Apply(e.rectMin), e.frame.Apply(e.rectMax)}) {
                EXPECT_TRUE(p.x >= -0.5f && p.x <= s.w + 0.5f && p.y >= -0.5f && p.y <= s.h + 0.5f)
                    << path << " reaches past the screen's edge to (" << p.x << ", " << p.y << ")";
            }
        }
        // The menu's five, the shop's back and its twelve entries, the settings' four, the tutorial's one, the
        // reward claim and the game-over panels' five: a control that stopped being laid out fails here.
        EXPECT_GE(buttons, 5 + 13 + 4 + 1 + 1 + 5);
    }
}

}  // namespace
