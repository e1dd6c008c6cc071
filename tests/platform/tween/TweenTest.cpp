// Tweens: ease curves, timing on the scaled and unscaled clocks, callbacks, targets, punches, shakes and the
// text reveal with numeral scramble.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/content/Fields.h"
#include "platform/core/World.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"

namespace {

using platform::Ease;
using platform::Tween;
using platform::Tweens;
using platform::Vector3;
using platform::World;

// Steps until `done` or `limit` frames; returns the frame count at which it became true, or -1.
template <class F>
int64_t StepUntil(World& world, F&& done, int limit = 1000) {
    // The condition is tested after each step, so one that already holds still costs a frame. The
    // limit ends a wait whose condition never comes true.
    for (int i = 0; i < limit; ++i) {
        world.Step();
        if (done()) return world.clock().frameCount();
    }
    return -1;
}

TEST(EaseTest, CurvesAtKnownPoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Worked values: OutQuad is 1 - (1 - t)^2, so 0.25 gives 1 - 0.5625 = 0.4375. InOutQuad is
    // 2t^2 up to the middle and its mirror after it, so 0.25 gives 0.125 and 0.75 gives 0.875.
    // OutBack at 0.5 is 1 - 2.70158 * 0.125 + 1.70158 * 0.25 = 1.0876975, and InBack is one minus
    // that.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutBack, 0.5f, 1.0876975f},  // past the end: the overshoot of 1.70158
        {Ease::InBack, 0.5f, -0.0876975f},  // below the start before it goes
        {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::Linear, 2.0f, 1.0f},  // progress is clamped
    };
    for (const Case& c : cases)
        EXPECT_NEAR(platform::EaseAt(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
    // Walks the enum by number, so the values from Linear to OutElastic must have no gaps, and an
    // ease added after OutElastic is covered only if this bound moves with it.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::OutElastic); ++e) {
        EXPECT_NEAR(platform::EaseAt(static_cast<Ease>(e), 0), 0, 1e-6f) << e;
        EXPECT_NEAR(platform::EaseAt(static_cast<Ease>(e), 1), 1, 1e-6f) << e;
    }
}

TEST(EaseTest, ContentNamesEasesByTheirValueNames) {
    platform::RegisterTweenTypes();
    platform::ReadContext ctx("scenes/Match.json", nullptr);
    Ease ease = Ease::Linear;
    platform::FieldCodec<Ease>::Read(nlohmann::ordered_json("OutBack"), ease, ctx);
    EXPECT_EQ(ease, Ease::OutBack);
    EXPECT_THROW(platform::FieldCodec<Ease>::Read(nlohmann::ordered_json("OutWobble"), ease, ctx),
                 platform::ContentError);
}

// GoogleTest builds this fixture anew for each test, so the world begins at frame 0 and value at
// 0. The frame numbers expected below rest on 60 steps to a second.
struct TweenTest : ::testing::Test {
    World world;
    float value = 0;
    Tween FloatTo(float end, float duration) {
        return Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
};

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheEndValueIsExact) {
    FloatTo(1, 1);
    // Thirty steps are half of the 1 s run, where OutQuad stands at 0.75; linear progress would
    // give 0.5 and fail.
    for (int i = 0; i < 30; ++i) world.Step();
    EXPECT_NEAR(value, 0.75f, 1e-4f);
    for (int i = 0; i < 30; ++i) world.Step();
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, VectorAndColourTweensBlendEveryChannel) {
    Vector3 v{0, 10, -2};
    platform::Color c{0, 0, 0, 1};
    Tweens::To([&] { return v; }, [&](Vector3 x) { v = x; }, Vector3{4, 0, 2}, 1).SetEase(Ease::Linear);
    Tweens::To([&] { return c; }, [&](platform::Color x) { c = x; }, platform::Color{1, 0.5f, 0.25f, 0}, 1)
        .SetEase(Ease::Linear);
    for (int i = 0; i < 30; ++i) world.Step();
    EXPECT_NEAR(v.x, 2, 1e-4f);
    EXPECT_NEAR(v.y, 5, 1e-4f);
    EXPECT_NEAR(v.z, 0, 1e-4f);
    EXPECT_NEAR(c.r, 0.5f, 1e-4f);
    EXPECT_NEAR(c.g, 0.25f, 1e-4f);
    EXPECT_NEAR(c.b, 0.125f, 1e-4f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);
}

TEST_F(TweenTest, ScaledTimeFollowsTheTimeScaleAndUnscaledIgnoresIt) {
    struct Case {
        float scale;
        bool unscaled;
        int64_t frame;  // of completion, for a 1 s tween made before the first step
    };
    // A scaled tween needs its duration divided by the scale: 1 s at scale 0.5 takes 120 frames,
    // at scale 2 it takes 30. At scale 0 a scaled tween would never finish, so that scale is
    // paired only with the unscaled clock.
    for (const Case c :
         {Case{1, false, 60}, Case{0.5f, false, 120}, Case{0.5f, true, 60}, Case{2, false, 30}, Case{0, true, 60}}) {
        // Tweens::To takes no world, and the fixture's world exists as well. The frames are
        // counted on this one, so the tween has to belong to it.
        World w;
        w.clock().SetTimeScale(c.scale);
        float v = 0;
        bool done = false;
        Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1, 1).SetUpdate(c.unscaled).OnComplete([&] {
            done = true;
        });
        EXPECT_EQ(StepUntil(w, [&] { return done; }), c.frame) << "scale " << c.scale << " unscaled " << c.unscaled;
    }
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenItEnds) {
    FloatTo(10, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    for (int i = 0; i < 15; ++i) world.Step();
    EXPECT_EQ(value, 0);                        // untouched during the delay
    value = 4;                                  // changed while waiting: the tween starts from here
    for (int i = 0; i < 30; ++i) world.Step();  // frame 45: a half of the run
    // Frame 45 is 15 frames past the 30 of the delay, half of the 30-frame run: 4 + (10 - 4) * 0.5
    // = 7. A start value read when the tween was made would give 5.
    EXPECT_NEAR(value, 7, 1e-3f);
    for (int i = 0; i < 15; ++i) world.Step();
    EXPECT_EQ(value, 10);
}

TEST_F(TweenTest, CallbacksRunOnceAndKillDecidesWhetherCompletionRuns) {
    int started = 0, completed = 0;
    Tween t = FloatTo(1, 0.1f).OnStart([&] { ++started; }).OnComplete([&] { ++completed; });
    EXPECT_TRUE(t.IsActive());
    for (int i = 0; i < 20; ++i) world.Step();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);  // a stale handle does nothing
    EXPECT_EQ(completed, 1);

    int killedCallbacks = 0;
    Tween quiet = FloatTo(5, 1).OnComplete([&] { ++killedCallbacks; });
    world.Step();
    quiet.Kill();
    world.Step();
    EXPECT_EQ(killedCallbacks, 0);

    value = 0;
    Tween finished = FloatTo(5, 1).SetDelay(3).OnComplete([&] { ++killedCallbacks; });
    finished.Kill(true);  // before it even began: it jumps to the end
    // No step lies between Kill and these checks, so the jump to the end value and the completion
    // callback both have to happen inside the call, with the 3 s delay still to run.
    EXPECT_EQ(value, 5);
    EXPECT_EQ(killedCallbacks, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, TwoTweensOnOneValueBothApplyInCreationOrder) {
    std::vector<char> writes;
    float bar = 0.9f;
    Tweens::To([&] { return bar; },
               [&](float v) {
                   bar = v;
                   writes.push_back('a');
               },
               0.1f, 3);
    Tweens::To([&] { return bar; },
               [&](float v) {
                   bar = v;
                   writes.push_back('b');
               },
               1.0f, 3);
    world.Step();
    EXPECT_EQ(writes, (std::vector<char>{'a', 'b'}));
    for (int i = 0; i < 200; ++i) world.Step();
    EXPECT_EQ(bar, 1.0f);  // the later tween's value stays
    // Each 3 s tween writes on 180 frames and then stops, which makes 360 writes over the 201
    // steps; more would mean that a finished tween still writes.
    EXPECT_EQ(writes.size(), 360u);
}

TEST_F(TweenTest, ATweenMadeDuringAFrameStartsOnTheNextFrame) {
    // Chained from a completion callback, as a burst followed by a flight.
    int64_t firstEnd = -1, secondEnd = -1;
    FloatTo(1, 0.25f).OnComplete([&] {
        firstEnd = world.clock().frameCount();
        // Made while the first tween completes on frame 15. If it advanced within that same frame
        // it would end on 29 instead of 30.
        FloatTo(2, 0.25f).OnComplete([&] { secondEnd = world.clock().frameCount(); });
    });
    StepUntil(world, [&] { return secondEnd >= 0; });
    EXPECT_EQ(firstEnd, 15);
    EXPECT_EQ(secondEnd, 30);
}

class Fader : public platform::Component {
public:
    float alpha = 1;
};

TEST_F(TweenTest, ADestroyedTargetDropsItsTweensWithoutCallbacks) {
    auto& object = world.CreateObject("Arrow");
    auto& fader = object.AddComponent<Fader>();
    int calls = 0, sets = 0;
    // The getter and setter hold a bare pointer into the component, which does not keep it alive.
    // Passing &fader as the target ties the tween to the component, so that it is dropped before
    // the pointer goes stale.
    Fader* raw = &fader;
    platform::DOFade([raw] { return raw->alpha; },
                     [raw, &sets](float a) {
                         raw->alpha = a;
                         ++sets;
                     },
                     0, 1, &fader)
        .OnComplete([&] { ++calls; });
    platform::DOMove(object.transform(), {5, 0, 0}, 1).OnComplete([&] { ++calls; });
    world.Step();
    EXPECT_EQ(sets, 1);
    platform::Destroy(object);
    for (int i = 0; i < 80; ++i) world.Step();
    EXPECT_EQ(sets, 1);  // not once after Destroy, though the object lived to the end of that frame
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillAllOfAGameObjectReachesItsTransformTweens) {
    auto& object = world.CreateObject("Coin");
    auto& other = world.CreateObject("Other");
    platform::DOLocalMove(object.transform(), {1, 2, 3}, 1);
    platform::DOScale(object.transform(), 2.0f, 1);
    platform::DOMove(other.transform(), {1, 0, 0}, 1);
    // The tweens were made on the Transform, not on the GameObject, yet both count. With true they
    // jump to their ends at once, and the checks below read that without a step in between.
    EXPECT_EQ(Tweens::KillAll(object, true), 2);
    EXPECT_EQ(object.transform().localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(object.transform().localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TweenTest, AThrowingSetterIsLoggedOnceAndOnlyItsTweenStops) {
    platform::LogCapture log;
    // This setter throws on its first write. Kept running, the tween would log 60 errors over the
    // loop; value reaching 1 shows that the other tween is still updated after the throw.
    Tweens::To([] { return 0.0f; }, [](float) { throw platform::MissingReferenceError("no noise"); }, 1, 1);
    FloatTo(1, 1);
    for (int i = 0; i < 60; ++i) world.Step();
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains("no noise"));
    EXPECT_EQ(value, 1.0f);
}

float Deviation(Vector3 a, Vector3 b) { return (a - b).Length(); }

TEST_F(TweenTest, PunchSwingsAroundTheStartAndReturnsToIt) {
    struct Case {
        float elasticity;
        float lowest;  // the least scale reached, relative to the start, along the punch
    };
    for (const Case c : {Case{1, -0.2f}, Case{0, 0}}) {
        World w;
        auto& arrow = w.CreateObject("Arrow").transform();
        arrow.SetLocalScale({1, 1, 1});
        bool done = false;
        const Vector3 punch{1.35f, 1.35f, 1.35f};
        platform::DOPunchScale(arrow, punch, 0.35f, 10, c.elasticity).OnComplete([&] { done = true; });
        float highest = 0, lowest = 0;
        // The punch lasts 0.35 s, or 21 frames, so the cap of 100 ends the loop only when the
        // completion never comes.
        while (!done && w.clock().frameCount() < 100) {
            w.Step();
            const float along = arrow.localScale().x - 1;
            highest = std::max(highest, along);
            lowest = std::min(lowest, along);
            EXPECT_LE(Deviation(arrow.localScale(), {1, 1, 1}), punch.Length() + 1e-4f);
        }
        EXPECT_TRUE(done);
        EXPECT_GT(highest, 1.0f);  // got most of the way to the punch
        if (c.elasticity == 0) {
            EXPECT_GE(lowest, -1e-5f);  // never past the start
        } else {
            EXPECT_LT(lowest, c.lowest);  // swung back past it
        }
        EXPECT_EQ(arrow.localScale(), (Vector3{1, 1, 1}));
    }
}

std::vector<Vector3> ShakePath(uint64_t seed) {
    World w;
    // Seeded before the shake is made, so that numbers drawn at its creation depend on the seed as
    // much as those drawn during the steps.
    w.random().Seed(seed);
    auto& t = w.CreateObject("Display").transform();
    t.SetLocalPosition({10, 20, 30});
    const Vector3 strength{0.5f, 1, 0};
    std::vector<Vector3> path;
    platform::DOShakePosition(t, 1, strength, 10, 90, true);
    for (int i = 0; i < 60; ++i) {
        w.Step();
        const Vector3 offset = t.localPosition() - Vector3{10, 20, 30};
        EXPECT_LE(std::fabs(offset.x), strength.x + 1e-4f);
        EXPECT_LE(std::fabs(offset.y), strength.y + 1e-4f);
        EXPECT_EQ(offset.z, 0);
        path.push_back(t.localPosition());
    }
    EXPECT_EQ(path.back(), (Vector3{10, 20, 30}));
    return path;
}

TEST_F(TweenTest, ShakeStaysWithinItsStrengthEndsAtTheStartAndRepeatsWithTheSeed) {
    const auto a = ShakePath(7);
    const auto b = ShakePath(7);
    const auto c = ShakePath(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // A shake that never moved would pass the limits in ShakePath, so the path also has to leave
    // the start. The strength allows up to sqrt(0.25 + 1), about 1.12.
    float moved = 0;
    for (const Vector3& p : a) moved = std::max(moved, Deviation(p, {10, 20, 30}));
    EXPECT_GT(moved, 0.3f);

    auto& head = world.CreateObject("Head").transform();
    head.SetLocalEulerAngles({0, 45, 0});
    const auto start = head.localRotation();
    bool done = false;
    platform::DOShakeRotation(head, 0.5f, 20).OnComplete([&] { done = true; });
    float turned = 0;
    while (!done && world.clock().frameCount() < 100) {
        world.Step();
        turned = std::max(turned, platform::Quaternion::Angle(start, head.localRotation()));
    }
    EXPECT_GT(turned, 2.0f);
    EXPECT_EQ(head.localRotation(), start);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

TEST_F(TweenTest, TextScrambleKeepsTheSpriteTagWholeAndShowsDigitsWhereNothingIsRevealed) {
    const std::string tag = "<sprite=\"btn_icon_gold\", index=0>";
    const std::string end = tag + "  1250";
    std::string label = tag + "  1000";
    std::vector<std::string> seen;
    platform::DOText([&] { return label; }, [&](const std::string& s) { label = s; }, end, 0.35f, true);
    for (int i = 0; i < 30; ++i) {
        world.Step();
        seen.push_back(label);
    }
    bool scrambledSome = false;
    for (const std::string& s : seen) {
        ASSERT_EQ(s.rfind(tag, 0), 0u) << s;  // the tag, whole, in front
        const std::string rest = s.substr(tag.size());
        ASSERT_EQ(rest.size(), 6u) << s;  // one character per position of "  1250"
        // Left of the first difference the end text is revealed; right of it every position is a digit.
        size_t revealed = 0;
        while (revealed < rest.size() && rest[revealed] == end[tag.size() + revealed]) ++revealed;
        // A scrambled digit can equal the end text by chance and is then counted as revealed. That
        // does no harm: for "  1734" the count is 3, as the 1 matches, and the positions from 3 on
        // still have to be digits.
        for (size_t k = revealed; k < rest.size(); ++k) EXPECT_TRUE(IsDigit(rest[k])) << s;
        // The end text begins with two spaces, which no digit can match, so a count under 2 proves
        // a frame in which the reveal had not got past them.
        if (revealed < 2) scrambledSome = true;
    }
    EXPECT_TRUE(scrambledSome);
    EXPECT_EQ(label, end);
}

TEST_F(TweenTest, TextRevealWithoutScrambleLetsTheStartShowThroughAndNeverCutsATagOrACharacter) {
    std::string label = "Level 1";
    const std::string end = "<color=#fff>Niveau</color> \xC3\xA9t\xC3\xA9";  // UTF-8 "été"
    // Linear ease ties the revealed count to the frame. The eighth frame, seen[7], is 8/30 of the
    // way: 8/30 * 10 = 2.67, of which 2 whole characters show. Tags are not counted, and an
    // accented letter counts once although it takes two bytes.
    platform::DOText([&] { return label; }, [&](const std::string& s) { label = s; }, end, 0.5f).SetEase(Ease::Linear);
    std::vector<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        world.Step();
        seen.push_back(label);
    }
    EXPECT_EQ(seen.back(), end);
    // A quarter in: 2 of the 10 characters are revealed, the start shows from its 3rd character on.
    EXPECT_EQ(seen[7], "<color=#fff>Ni</color>vel 1");
    for (const std::string& s : seen) {
        EXPECT_NE(s.find("<color=#fff>"), std::string::npos) << s;
        EXPECT_NE(s.find("</color>"), std::string::npos) << s;
        int pending = 0;  // continuation bytes still owed by the last lead byte
        for (unsigned char c : s) {
            if ((c & 0xC0) == 0x80) {
                EXPECT_GT(pending, 0) << s;
                --pending;
            } else {
                EXPECT_EQ(pending, 0) << s;
                // The lead byte tells how many bytes follow: 0xC3 asks for 1, and the 0xA9 after
                // it brings pending back to 0. A label cut between the two leaves pending at 1,
                // which the next lead byte or the check after the loop reports.
                pending = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            }
        }
        EXPECT_EQ(pending, 0) << s;
    }
}

}  // namespace
