// Replays: the text form round-trips and refuses what is not a replay of this game; a recorded match played
// again prints exactly what it printed, whatever came before it in its run; the ring of recent matches stays
// bounded and survives a damaged file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "ReplayPlayer.h"
#include "ReplayRing.h"
#include "Session.h"
#include "Simulator.h"
#include "game/combat/Player.h"
#include "game/match/GameManager.h"
#include "platform/input/Swipe.h"

namespace {

namespace fs = std::filesystem;
using session::Replay;
using session::ReplayInput;
using Kind = session::ReplayInput::Kind;
using Reason = session::ReplayRefusal::Reason;

// A base of five stored values, as the codec sees one (the real one comes from a boot of the game).
const session::ReplayBase& SmallBase() {
    // Stored values in a replay refer to these entries by position, so their order matters. The
    // fuzz seeds are decoded against this base too, and a new content value would have them
    // refused as other content.
    static const session::ReplayBase base{0x0123456789abcdefull,
                                          {{"A_Key", "int", 0},
                                           {"B_Key", "bool", 1},
                                           {"C_Key", "UnlockType", 0},
                                           {"D_Key", "int", 100},
                                           {"E_Key", "int", -1}}};
    return base;
}

// The text of raw bytes, for replays made wrong on purpose.
std::string Text(const std::vector<uint8_t>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    // Three bytes become four characters of six bits, with no padding: one byte left over gives
    // two characters, and two give three. For the single byte 1, n is 0x10000, the six-bit groups
    // are 0 and 16, and the text is "AQ".
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = bytes[i] << 16;
        if (i + 1 < bytes.size()) n |= bytes[i + 1] << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        if (i + 1 < bytes.size()) out += alphabet[n >> 6 & 63];
        if (i + 2 < bytes.size()) out += alphabet[n & 63];
    }
    return out;
}

void Varint(std::vector<uint8_t>& b, uint64_t v) {
    // Writes seven bits at a time, lowest first, with the high bit set while more follow. 300
    // becomes 0xAC 0x02; values under 0x80 take one byte.
    for (; v >= 0x80; v >>= 7) b.push_back(static_cast<uint8_t>(v | 0x80));
    b.push_back(static_cast<uint8_t>(v));
}

// The bytes of a cold-start replay for SmallBase up to its inputs (their count and the inputs follow), with
// `frames` as the match's length.
std::vector<uint8_t> ColdHead(uint64_t frames = 100) {
    std::vector<uint8_t> b = {1};  // format
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(SmallBase().content >> (8 * i)));
    // These four bytes land at positions 9 to 12, after the format and the eight content bytes.
    // The refusal test patches by position: byte 0 for the format, byte 9 for the flags, and a cut
    // at 12 for the stored values.
    b.insert(b.end(), {1, 1, 7, 0});  // cold start, scene 1, seed 7, no stored values
    Varint(b, frames);
    return b;
}

std::variant<Replay, session::ReplayRefusal> Decode(const std::string& text) {
    return session::DecodeReplay(text, SmallBase());
}

TEST(ReplayCodecTest, EveryFieldAndInputKindComesBackAsItWas) {
    Replay cold;
    cold.content = SmallBase().content;
    cold.coldStart = true;
    cold.seed = 0xfedcba9876543210ull;
    cold.frames = 4000;
    cold.store = {{0, 250}, {3, -7}, {4, 2147483647}};
    // Inputs may share a frame, and the last may fall on the final frame itself. 4095 is the
    // highest control a tap may name; the refusal test uses 4096.
    cold.inputs = {{3, Kind::Tap, 0, 12},        {3, Kind::Tap, 0, 4095},      {60, Kind::Swipe, 6, 0},
                   {61, Kind::FrameSwipe, 2, 0}, {61, Kind::FrameSwipe, 7, 0}, {900, Kind::Pause, 0, 0},
                   {900, Kind::Resume, 0, 0},    {4000, Kind::Tap, 0, 1}};
    // A match that does not begin with a cold start carries the state of the random generator and
    // the clock in place of a seed. This one has no stored values, no inputs and a length of 0, so
    // the empty lists are covered too.
    Replay settled = cold;
    settled.coldStart = false;
    settled.seed = 0;
    settled.buildIndex = 2;
    settled.random = {{0x1111222233334444ull, 0x5555666677778888ull}};
    settled.clock = {1234.567890123, 98765, 0.509f};
    settled.store.clear();
    settled.inputs.clear();
    settled.frames = 0;
    for (const Replay& r : {cold, settled}) {
        const std::string text = session::EncodeReplay(r);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        for (const std::string& form :
             {text, "https://torvane.example/index.html#replay=" + text, "  " + text + "\r\n"}) {
            const auto back = Decode(form);
            ASSERT_TRUE(std::holds_alternative<Replay>(back)) << std::get<session::ReplayRefusal>(back).message;
            EXPECT_EQ(std::get<Replay>(back), r) << form;
        }
    }
}

TEST(ReplayCodecTest, WhatIsNotAReplayOfThisGameIsRefusedInOnePlainLine) {
    Replay good;
    good.content = SmallBase().content;
    good.coldStart = true;
    good.frames = 10;
    good.inputs = {{5, Kind::Swipe, 1, 0}};
    std::vector<uint8_t> other = ColdHead();
    other[0] = 2;
    std::vector<uint8_t> flags = ColdHead();
    flags[9] = 3;  // a flag this format does not know
    auto with = [](std::vector<uint8_t> bytes, std::vector<uint8_t> tail) {
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return Text(bytes);
    };
    struct Case {
        std::string what;
        std::string text;
        Reason reason;
        std::string says;
    };
    // The tails follow ColdHead's bytes and begin with the input count. {1, 0xa1} promises one
    // input whose varint announces a further byte that is not there. 0xe0 0x02 is 352, which puts
    // an input past the 10 frames; 0x80 0x20 is 4096, one above the highest control; 0x90 0x4e
    // announces 10000 inputs with none behind them. The match that is too long has 1,080,000
    // frames.
    const std::vector<Case> cases = {
        {"empty", "  ", Reason::Damaged, "it is empty"},
        {"other characters", "abc$def", Reason::Damaged, "characters a replay does not"},
        {"cut short", with(ColdHead(10), {1, 0xa1}), Reason::Damaged, "an input is cut short"},
        {"bytes after the end", with(ColdHead(), {0, 0}), Reason::Damaged, "bytes after the last input"},
        {"another format", with(other, {0}), Reason::OtherFormat, "another version of the game"},
        {"other content", session::EncodeReplay([&] {
             Replay r = good;
             r.content ^= 1;
             return r;
         }()),
         Reason::OtherContent, "other game content"},
        {"unknown flags", with(flags, {0}), Reason::Damaged, "the flags is out of range"},
        {"too long a match", with(ColdHead(60ull * 60 * 60 * 5), {0}), Reason::Damaged, "the match's length"},
        {"an input after the end", with(ColdHead(10), {1, 0xe0, 0x02}), Reason::Damaged, "after the match's end"},
        {"an input of no kind", with(ColdHead(10), {1, 19}), Reason::Damaged, "of no known kind"},
        {"a tap beyond the controls", with(ColdHead(10), {1, 16, 0x80, 0x20}), Reason::Damaged, "a tap's control"},
        {"more inputs than bytes", with(ColdHead(10), {0x90, 0x4e}), Reason::Damaged, "an input is cut short"},
        {"a stored value beyond the base",
         [] {
             std::vector<uint8_t> b = ColdHead();
             // Cutting at 12 removes the stored count and the match length, so the tail has to
             // supply both again: one stored value with its key and value, a length of 100, and no
             // inputs.
             b.resize(12);                          // up to the seed
             b.insert(b.end(), {1, 6, 2, 100, 0});  // one stored value, at entry 6 of 6
             return Text(b);
         }(),
         Reason::Damaged, "stored value's key"},
        {"a varint that never ends", Text(std::vector<uint8_t>(20, 0xff)), Reason::Damaged, "the format"},
        {"far too long", std::string(session::kMaxReplayText + 1, 'A'), Reason::Damaged, "longer than any replay"},
    };
    for (const Case& c : cases) {
        const auto result = Decode(c.text);
        ASSERT_TRUE(std::holds_alternative<session::ReplayRefusal>(result)) << c.what;
        const auto& refusal = std::get<session::ReplayRefusal>(result);
        EXPECT_EQ(refusal.reason, c.reason) << c.what << ": " << refusal.message;
        EXPECT_NE(refusal.message.find(c.says), std::string::npos) << c.what << ": " << refusal.message;
        EXPECT_EQ(refusal.message.find('\n'), std::string::npos) << c.what;
    }
}

TEST(ReplayCodecTest, TheFuzzersSeedsAreReplays) {
    const fs::path seeds = fs::path(TORVANE_CONTENT_DIR).parent_path() / "fuzz" / "replay-seeds";
    int read = 0;
    for (const auto& entry : fs::directory_iterator(seeds)) {
        std::string why;
        const auto text = session::ReadReplayFile(entry.path(), why);
        ASSERT_TRUE(text) << why;
        const auto replay = Decode(*text);
        EXPECT_TRUE(std::holds_alternative<Replay>(replay))
            << entry.path() << ": " << std::get<session::ReplayRefusal>(replay).message;
        ++read;
    }
    // An empty seed directory would pass the loop without a single check, so a few files have to
    // have been read.
    EXPECT_GE(read, 3);
}

// A run's output, cut into its matches where the session says each one's scene is about to be built.
struct RecordedRun {
    std::vector<std::string> lines;
    std::vector<size_t> starts;  // the line each match began at
    std::vector<session::RecordedMatch> matches;
    std::vector<std::string> Match(size_t i) const {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : lines.size();
        return {lines.begin() + static_cast<long>(starts[i]), lines.begin() + static_cast<long>(end)};
    }
};

void Record(session::Session& s, RecordedRun& run) {
    // The callbacks keep a reference to run, so it has to exist as long as they are called. They
    // must be set before the session starts: otherwise the first match's start is missed, and
    // Match would cut the output at the wrong places.
    s.output = [&run](const std::string& line) { run.lines.push_back(line); };
    s.onMatchBegins = [&run] { run.starts.push_back(run.lines.size()); };
    s.onReplay = [&run](const session::RecordedMatch& m) { run.matches.push_back(m); };
}

std::vector<std::string> Play(const Replay& replay, const std::set<std::string>& traces) {
    session::SessionOptions options;
    // Traces add lines to the output, so they have to be those of the recording for a comparison
    // to hold. The seed option is left alone, as the replay brings what the match starts from.
    options.traces = traces;
    session::Session viewer(options);
    std::vector<std::string> lines;
    viewer.output = [&lines](const std::string& line) { lines.push_back(line); };
    session::ReplayPlayer player(viewer, replay, session::ReplayBase::For(TORVANE_CONTENT_DIR));
    player.Start();
    player.PlayToEnd();
    return lines;
}

TEST(ReplayTest, EachMatchOfABotRunPlaysAgainLineForLine) {
    sim::SimOptions options;
    options.seed = 21;
    options.traces = {"sfx", "fx", "anim"};
    options.record = true;
    sim::Simulator simulator(options);
    RecordedRun run;
    Record(simulator.session(), run);
    simulator.Start();
    auto bot = sim::MakeBot("expert:buy=cheapest", options.seed);
    for (int m = 0; m < 4; ++m) {
        simulator.PlayMatch(*bot);
        simulator.LoadNextMatch();
    }
    simulator.session().Finish();
    ASSERT_EQ(run.matches.size(), 5u);  // four played, and the scene the last reload built
    for (size_t i = 0; i < 4; ++i) {
        const session::RecordedMatch& m = run.matches[i];
        EXPECT_TRUE(m.gameOver && m.exact) << i;
        // Only the first match begins with a fresh start of the game; the later ones begin in the
        // state the match before them left, which their replays have to bring along.
        EXPECT_EQ(m.replay.coldStart, i == 0);
        // Each replay is played in a new session, without the matches that came before it, so
        // state missing from the recording would show up as a differing line.
        EXPECT_EQ(Play(m.replay, options.traces), run.Match(i)) << "match " << i + 1;
    }
    EXPECT_FALSE(run.matches[4].gameOver);
}

TEST(ReplayTest, PausesTapsAndAFingersSwipesPlayAgainAndADirectChangeIsMarked) {
    session::SessionOptions options;
    options.seed = 5;
    options.traces = {"sfx", "anim"};
    options.record = true;
    session::Session s(options);
    RecordedRun run;
    Record(s, run);
    // Swipes recognised in a frame's input phase, as a finger's or a key's are, every 50 frames.
    s.afterFrame = [&s](platform::App& app) {
        // Queued after a frame through SwipeInput, these swipes are taken up by a later frame's
        // input phase and recorded as FrameSwipe, the kind counted below.
        if (s.frame() % 50 == 0)
            app.world().GetSystem<platform::SwipeInput>().QueueSwipe(platform::SwipeDirection::NorthEast);
    };
    s.Start();
    s.Run(session::SessionCommands().Parse(R"(until VeiwTutorial_Event 1
tap Canvas/Tutorial/Close
tap Canvas/Menu/StartButton
frames 40
pause
frames 20
resume
swipe W
bot basic 60
frames 70
ui LoadLevel Match
frames 5
)"));
    s.Finish();
    ASSERT_GE(run.matches.size(), 2u);
    const session::RecordedMatch& first = run.matches[0];
    int taps = 0, pauses = 0, frameSwipes = 0;
    for (const ReplayInput& in : first.replay.inputs) {
        taps += in.kind == Kind::Tap;
        pauses += in.kind == Kind::Pause || in.kind == Kind::Resume;
        frameSwipes += in.kind == Kind::FrameSwipe;
    }
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(pauses, 2);
    EXPECT_GT(frameSwipes, 5);
    // `ui LoadLevel` reached the game without an input: the match is marked, and its replay ends before it.
    EXPECT_FALSE(first.exact);
    const std::vector<std::string> again = Play(first.replay, options.traces);
    const std::vector<std::string> recorded = run.Match(0);
    // The replay stops before the direct change, so its output is compared with an equally long
    // beginning of the recorded match. A replay that printed nothing would match as well, hence
    // the minimum of 100 lines.
    ASSERT_GT(again.size(), 100u);
    EXPECT_EQ(again, std::vector<std::string>(recorded.begin(), recorded.begin() + static_cast<long>(again.size())));
}

TEST(ReplayTest, AReplayShowsTheRecordedSkinWhateverTheViewerHasUnlocked) {
    session::SessionOptions options;
    options.record = true;
    session::Session s(options);
    RecordedRun run;
    Record(s, run);
    s.Start();
    // A player who has the third skin and wears it; the match after the restart reads that from the store.
    s.Run(session::SessionCommands().Parse(R"(save Skin_2_IsUnlocked_Key bool true
save Skin_2_IsClaimed_Key bool true
save SelectedSkin_Key int 2
restart
until VeiwTutorial_Event 1
tap Canvas/Tutorial/Close
tap Canvas/Menu/StartButton
bot idle 120
)"));
    s.Finish();
    ASSERT_EQ(run.matches.size(), 2u);
    const session::RecordedMatch& worn = run.matches[1];
    EXPECT_TRUE(worn.exact && worn.gameOver);

    session::Session viewer(session::SessionOptions{});  // a first visit: only the first skin is the viewer's
    std::vector<std::string> lines;
    viewer.output = [&lines](const std::string& line) { lines.push_back(line); };
    session::ReplayPlayer player(viewer, worn.replay, session::ReplayBase::For(TORVANE_CONTENT_DIR));
    player.Start();
    player.PlayToEnd();
    EXPECT_EQ(lines, run.Match(1));
    // Two sessions are alive here and GameManager::instance is a static, so the viewer has to be
    // made current before it is read; otherwise it could give the player of the recording session.
    viewer.app().MakeCurrent();
    const platform::GameObject* model = Torvane::GameManager::instance->PlayerFighter().Model();
    ASSERT_NE(model, nullptr);
    // The printed lines need not show which skin is worn, so the model itself is checked. Skin_2
    // is the third skin, as they are counted from 0.
    EXPECT_NE(model->name().find("Skin_2"), std::string::npos) << model->name();
}

TEST(ReplayTest, AReplayNeverPlaysOnASavedGame) {
    const fs::path save = fs::temp_directory_path() / ("torvane-replay-save-" + std::to_string(::getpid()) + ".db");
    fs::remove(save);
    session::SessionOptions options;
    options.savePath = save.string();
    session::Session viewer(options);
    Replay replay;
    replay.coldStart = true;
    session::ReplayPlayer player(viewer, replay, SmallBase());
    EXPECT_THROW(player.Start(), std::logic_error);
    // No file may appear: neither building the session nor the refused Start may have created the
    // save.
    EXPECT_FALSE(fs::exists(save));
}

TEST(ReplayRingTest, KeepsTheLastTwentyAndSetsADamagedFileAside) {
    const fs::path dir = fs::temp_directory_path() / ("torvane-ring-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "replays.txt";
    {
        session::ReplayRing ring(file);
        for (int i = 0; i < 25; ++i) ASSERT_TRUE(ring.Add("code" + std::to_string(i)));
    }
    session::ReplayRing again(file);
    ASSERT_EQ(again.replays().size(), session::ReplayRing::kSize);
    // Adding 25 to a ring of 20 pushes out the oldest five, code0 to code4, so code5 is now in
    // front. The values come from a second ring, which shows that the file kept them in order.
    EXPECT_EQ(again.replays().front(), "code5");
    EXPECT_EQ(again.replays().back(), "code24");

    // The temporary stream closes at the end of this statement, so both bad lines are in the file
    // before the next ring reads it. One has characters outside the replay alphabet, the other is
    // made of zero bytes.
    std::ofstream(file, std::ios::app) << "not a replay!\n" << std::string(3, '\0') << "\n";
    platform::LogCapture log;
    session::ReplayRing damaged(file);
    EXPECT_EQ(damaged.replays().size(), session::ReplayRing::kSize);  // the readable ones stay
    EXPECT_TRUE(log.Contains("are damaged: set aside as"));
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir))
        aside += e.path().filename().string().rfind("replays.txt.damaged-", 0) == 0;
    EXPECT_EQ(aside, 1);
    EXPECT_EQ(session::ReplayRing(file).replays(), damaged.replays());  // rewritten clean
    fs::remove_all(dir);
}

}  // namespace
