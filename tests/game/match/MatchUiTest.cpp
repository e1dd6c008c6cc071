// The match scene's UI on the real content: what game code reads of an anchored layout agrees with what is
// drawn on any screen, a hit shows its damage and the health bar's trailing chunk, and a refused shop tap
// tells the player why.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "game/combat/Agent.h"
#include "game/combat/Player.h"
#include "game/match/RewardCoinImg.h"
#include "game/shop/ShopItem.h"
#include "platform/core/Log.h"
#include "platform/core/UIEvents.h"
#include "platform/physics/Collision.h"
#include "platform/render/CanvasLayout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Feedback.h"

namespace {

using platform::Vector2;

class MatchUiTest : public testing_support::GameFixture {
protected:
    void SetUp() override {
        StartApp();
        Steps(1);  // past the first-run tutorial's frame
    }
    platform::GameObject& Find(const std::string& path) {
        platform::GameObject* o = app->world().Find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    platform::CanvasSystem& canvas() { return app->world().GetSystem<platform::CanvasSystem>(); }
    // Where an object is drawn, in canvas units from the screen's centre.
    Vector2 DrawnCentre(const platform::GameObject& object) {
        std::vector<platform::CanvasElement> elements;
        platform::LayoutCanvas(Find("Canvas"), canvas().metrics(), elements);
        const platform::CanvasElement* e = platform::FindElement(elements, &object);
        if (!e) throw std::runtime_error("not on the screen: " + object.name());
        const auto& m = canvas().metrics();
        return (platform::ElementCentre(*e) - m.centre) * (1 / m.scale);
    }
    platform::Collision ChestContact(Torvane::Character& target) {
        platform::Collision c;
        platform::Transform* chest = target.Model()->transform().Find("Hips/Spine/Chest");
        c.transform = chest;
        c.gameObject = &chest->gameObject();
        c.contacts.push_back({chest->position(), {0, 0, 1}});
        return c;
    }
};

TEST_F(MatchUiTest, RewardCoinsLandOnTheCoinDisplayWhereverTheScreenPutsIt) {
    struct Screen {
        int w, h;
    };
    for (const Screen s : {Screen{1280, 720}, Screen{720, 1280}, Screen{1170, 2532}, Screen{2560, 1080}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        StartApp();
        Steps(1);
        canvas().SetScreen(s.w, s.h);
        gm().StartGame(true);
        gm().OnGameOver(true);
        Steps(60);  // the panel comes in
        platform::GameObject& display = Find("Canvas/TopBar/Coins");
        const Vector2 drawn = DrawnCentre(display);
        const platform::Vector3 read = display.transform().position();
        EXPECT_NEAR(read.x, drawn.x, 0.01f) << "the display's position, as game code reads it, is where it is drawn";
        EXPECT_NEAR(read.y, drawn.y, 0.01f);
        const Vector2 half = canvas().metrics().visible * 0.5f;
        EXPECT_LT(drawn.x, -half.x + 200) << "at the left edge";
        EXPECT_GT(drawn.y, half.y - 60) << "at the top";

        gm().AnimateRewardCoins();
        auto coins = Find("Canvas/GameOver/Win/Coins").GetComponentsInChildren<Torvane::RewardCoinImg>(true);
        Steps(150);
        for (auto* coin : coins) {
            EXPECT_FALSE(coin->gameObject().activeSelf()) << "landed";
            const platform::Vector3 p = coin->Rect().position();
            EXPECT_NEAR(p.x, read.x, 0.05f);
            EXPECT_NEAR(p.y, read.y, 0.05f);
        }
    }
}

TEST_F(MatchUiTest, AHitShowsItsDamageAtTheStruckFighterAndTheHealthBarTrailsTheLoss) {
    gm().StartGame(true);
    platform::UIEvents::Broadcast("StartMatch");  // the HUD, as the fight control shows it
    gm().Agent().Anim()->SetEnabled(false);       // the opponent stands: only the hits made here land
    Steps(2);
    auto labels = Find("Canvas/Popups").GetComponentsInChildren<platform::FloatingText>();
    ASSERT_FALSE(labels.empty());
    const auto playing = [&] {
        std::vector<platform::FloatingText*> out;
        for (auto* l : labels)
            if (l->playing()) out.push_back(l);
        return out;
    };
    EXPECT_TRUE(playing().empty());

    Torvane::Player& player = gm().PlayerFighter();
    const platform::Collision hit = ChestContact(player);
    player.OnCollision(16, hit);
    auto shown = playing();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->gameObject().GetComponent<platform::Text>()->text(), "16");
    // It starts where the touching point shows on the screen (a little above it).
    Vector2 at;
    ASSERT_TRUE(canvas().WorldToCanvas(hit.contacts[0].point, at));
    const platform::Vector3 start = shown[0]->transform().position();
    EXPECT_NEAR(start.x, at.x, 40.0f);
    EXPECT_GT(start.y, at.y);
    EXPECT_LT(start.y, at.y + 120);

    // The slider shows the loss at once; the trail holds the old level, then drains down to it.
    auto& trail = *Find("Canvas/HUD/PlayerPanel/HealthTrail").GetComponent<platform::SliderTrail>();
    Steps(6);
    EXPECT_FLOAT_EQ(trail.shown(), 1.0f);
    Steps(60);
    EXPECT_NEAR(trail.shown(), 0.84f, 0.003f);
    EXPECT_GT(shown[0]->transform().position().y, start.y + 50) << "the number has risen";
    Steps(60);
    EXPECT_TRUE(playing().empty()) << "and gone";

    // The opponent's damage shows too, in the other colour; a hit outside a running match shows nothing.
    gm().Agent().OnCollision(16, ChestContact(gm().Agent()));
    shown = playing();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0]->gameObject().GetComponent<platform::Text>()->color(),
              labels[0]->gameObject().GetComponent<platform::Text>()->color());
    Steps(120);
    gm().GameOver(true);
    player.OnCollision(16, hit);
    EXPECT_TRUE(playing().empty());
}

TEST_F(MatchUiTest, ARefusedShopTapShakesTheEntryAndSaysWhy) {
    platform::UIEvents::Broadcast("OpenShop");
    Steps(2);
    auto& toast = *Find("Canvas/Shop/Message").GetComponent<platform::Toast>();
    auto* message = toast.gameObject().GetComponent<platform::Text>();
    struct Case {
        int skin;
        const char* log;
        const char* message;  // nullptr: the tap is taken, nothing is refused
    };
    const Case cases[] = {
        {3, "YOU BEED TO UNLOCK ITEM", "UNLOCKS AT LEVEL 5"},
        {0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skin);
        Torvane::ShopItem& entry = *gm().SkinShopItems()[c.skin];
        Steps(150);  // whatever showed before has gone
        ASSERT_FALSE(toast.showing());
        const platform::Vector3 rest = entry.transform().localPosition();
        platform::LogCapture log;
        entry.Select();
        if (!c.message) {
            EXPECT_FALSE(toast.showing());
            continue;
        }
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{c.log})) << "the log line stays the only line";
        EXPECT_TRUE(toast.showing());
        EXPECT_EQ(message->text(), c.message);
        float moved = 0;
        for (int i = 0; i < 30; ++i) {
            Steps(1);
            moved = std::max(moved, std::abs(entry.transform().localPosition().x - rest.x));
        }
        EXPECT_GT(moved, 4.0f) << "it shakes";
        EXPECT_NEAR(entry.transform().localPosition().x, rest.x, 1e-3f) << "and comes back to its place";
    }
}

TEST_F(MatchUiTest, TheGameOverPanelComesInOnlyAfterTheFallHasRead) {
    auto& panel = Find("Canvas/GameOver");
    auto& group = *panel.GetComponent<platform::CanvasGroup>();
    gm().StartGame(true);
    gm().OnGameOver(false);
    ASSERT_TRUE(panel.activeSelf());
    EXPECT_FALSE(Find("Canvas/TopBar/LevelText").activeSelf()) << "the top bar's caption leaves with the HUD";
    EXPECT_FALSE(Find("Canvas/TopBar/PhaseRow").activeSelf());
    int frames = 0;
    while (group.alpha <= 0 && frames < 200) {
        Steps(1);
        ++frames;
    }
    // 0.8 s after the game-over call; with the death's slowed 0.15 s before that, about a second after the blow.
    EXPECT_GE(frames, 45);
    EXPECT_LE(frames, 55);
    Steps(25);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    EXPECT_TRUE(group.interactable);
    gm().OnPlayerRevive("Match");
    EXPECT_TRUE(Find("Canvas/TopBar/LevelText").activeSelf()) << "back with the HUD";
}

}  // namespace
