// The session layer: two sessions in one process each hear only their own world, and expect checks what the
// inspection commands print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Script.h"
#include "Session.h"

namespace {

using session::Session;
using session::SessionOptions;

SessionOptions Options(uint64_t seed) {
    SessionOptions o;
    o.seed = seed;
    o.traces = {"sfx", "fx", "anim"};
    return o;
}

// A match in which everything happens: the menu, the start, the bot's fight with its sounds, effects and
// animation lines, the game over and the reload.
constexpr const char* kMatch = R"(until VeiwTutorial_Event 1
ui StartGame
bot basic 120
state
ui LoadLevel Match
frames 2
state
)";

struct Output {
    std::vector<std::string> lines;
    int64_t frames = 0;
};

void Capture(Session& s, Output& run) {
    s.output = [&run](const std::string& line) { run.lines.push_back(line); };
}

TEST(SessionTest, TwoSessionsInOneProcessEachHearOnlyTheirOwnWorld) {
    // Each alone first.
    Output aloneA, aloneB;
    {
        Session a(Options(11));
        Capture(a, aloneA);
        a.Start();
        a.Run(session::SessionCommands().Parse(kMatch));
        aloneA.frames = a.frame();
    }
    ASSERT_GT(aloneA.frames, 600) << "the match should take a while";
    {
        Session b(Options(3));
        Capture(b, aloneB);
        b.Start();
        b.StepFrames(aloneA.frames - b.frame());
    }

    // Then at once: b steps one frame after each of a's, so their frames interleave throughout the match.
    Output bothA, bothB;
    Session b(Options(3));
    Capture(b, bothB);
    b.Start();
    Session a(Options(11));
    Capture(a, bothA);
    a.afterFrame = [&b](platform::App&) { b.StepFrame(); };
    a.Start();
    a.Run(session::SessionCommands().Parse(kMatch));

    EXPECT_EQ(bothA.lines, aloneA.lines);
    EXPECT_EQ(bothB.lines, aloneB.lines);
    // The match's own lines made it into a's output and none of them into b's.
    auto count = [](const Output& r, const std::string& prefix) {
        return std::count_if(r.lines.begin(), r.lines.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    for (const char* kind : {"anim: ", "sfx: ", "fx: ", "analytics: Round Complete", "ui-event: GameOver"}) {
        EXPECT_GT(count(bothA, kind), 0) << kind;
    }
    for (const char* kind : {"anim: ", "sfx: ", "fx: ", "analytics: Round Complete", "ui-event: GameOver"}) {
        EXPECT_EQ(count(bothB, kind), 0) << kind;
    }
}

class ExpectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s = new Session(SessionOptions{});
        s->output = [](const std::string&) {};
        s->Start();
        s->StepFrames(2);
    }
    static void TearDownTestSuite() {
        delete s;
        s = nullptr;
    }
    // The message of the error the script ends with; empty when it runs through.
    static std::string Outcome(const std::string& script) {
        try {
            s->Run(session::SessionCommands().Parse(script));
        } catch (const session::ScriptError& e) {
            return "script:" + std::to_string(e.line) + ": " + e.message;
        }
        return "";
    }
    static Session* s;
};
Session* ExpectTest::s = nullptr;

TEST_F(ExpectTest, HoldingClaimsPassAndAFailingOneNamesWhatItExpectedAndFound) {
    struct Case {
        const char* script;
        const char* outcome;
    };
    const Case cases[] = {
        {"expect store Coins_Key = 0", ""},
        {"expect store Missing_Key = absent", ""},
        {"expect store SfxOn_Key = true", ""},
        {"frames 1\nexpect store Coins_Key = 5", "script:2: expected store Coins_Key = 5, found 0"},
        {R"(expect text cointext = <sprite="btn_icon_gold", index=0>  0)", ""},
        {"expect text levelText = LEVEL 2", "script:1: expected text levelText = LEVEL 2, found LEVEL 1"},
        {"expect text player.healthText = 100", ""},
        {"expect state level=1 started=false coins=0", ""},
        {"expect state coins=0 phase=2", "script:1: expected state coins=0 phase=2, found coins=0 phase=1"},
        {"expect fighter agent health=100 attacking=0", ""},
        {"expect fighter player health=5", "script:1: expected fighter player health=5, found health=100"},
        // An expect that cannot be checked is refused before anything runs.
        {"frames 1\nexpect state lives=3",
         "script:2: expect state: a claim is NAME=VALUE with NAME one of level phase coins started gameOver revived "
         "player.health agent.health timeScale, found 'lives=3'"},
        {"expect fighter nobody health=1", "script:1: expect fighter: the fighter is player or agent"},
        {"expect text nolabel = x", "script:1: text: unknown label 'nolabel'"},
        {"expect store Coins_Key 0",
         "script:1: expect store KEY = VALUE: expect takes store KEY = VALUE, text FIELD = TEXT, state NAME=VALUE ... "
         "or fighter FIGHTER NAME=VALUE ..."},
        {"expect state", "script:1: expect state needs at least one NAME=VALUE"},
    };
    for (const Case& c : cases) EXPECT_EQ(Outcome(c.script), c.outcome) << c.script;
}

}  // namespace
