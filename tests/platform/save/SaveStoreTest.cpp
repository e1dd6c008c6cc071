// Tests of the save store: typed round trips, awkward keys, reopening a file, type mismatches, damaged files
// set aside and locations that cannot be used.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

namespace {
// Exercises SaveStore through its public calls, in memory and on files inside a fresh TempDir, and
// checks what it logs as well as what it returns. The file tests follow one pattern: prepare bytes
// or a store in an inner scope, let the scope's end close it, then open the path again and compare
// entries, logged errors and the files left in the folder. That order matters, because a store
// still open elsewhere makes the next one fall back to memory. Small helpers read, write and
// fabricate file contents. FakeMirror and ScopedEnv stand in for the mirror and the process
// environment.
enum class TestUnlock : std::int32_t { None = 0, Sword = 3, Shield = -7 };
// Storm sits at the top of the unsigned 8-bit range, so a stored 255 has to come back as 255 and
// not as a negative number.
enum class TestWeather : std::uint8_t { Clear, Rain, Storm = 255 };
}  // namespace

// A specialisation has to be declared in a namespace that encloses platform, so the unnamed
// namespace is closed before these two and opened again after them. The string is what the store
// records as the entry's type, as the untyped calls and the Entries() checks below rely on.
template <>
struct platform::EnumName<TestUnlock> {
    static constexpr const char* value = "TestUnlock";
};
template <>
struct platform::EnumName<TestWeather> {
    static constexpr const char* value = "TestWeather";
};

namespace {

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::SaveEntry;
using platform::SaveStore;

// A fresh folder per test, removed with everything in it afterwards.
class TempDir {
public:
    // Has to run inside a test, since the folder is named after the current one. The process id
    // keeps parallel runs apart, and the counter keeps apart several folders made by one process.
    TempDir() {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("torvane-save-") + info->name() + "-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter++);
        // Names of parameterised tests contain slashes, which would otherwise turn the one folder
        // name into nested folders.
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = fs::temp_directory_path() / name;
        // A process id can come round again, so a folder left by a run that was killed is emptied
        // before use.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object is still
    // using it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& Path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// A file that cannot be opened reads as an empty string, so a missing file shows up as a content
// mismatch and not as an error of its own.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares file contents without printing kilobytes of binary on a mismatch.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "contents differ: " << actual.size() << " bytes, expected "
                                         << expected.size();
}

// Replaces whatever the file held and creates it if needed, but the folder must already exist. An
// empty string leaves a zero-length file. The stream closes on return, so the bytes are in place
// before a store opens the path.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The fixed seed yields the same bytes on every run, so a failure can be repeated. Different seeds
// keep the samples distinguishable from one another.
std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
    return bytes;
}

// Files in dir whose names match pattern, sorted.
std::vector<fs::path> FilesMatching(const fs::path& dir, const std::string& pattern) {
    // The pattern has to match the whole name, hence the ".*" around "damaged" in some callers. A
    // pattern that ends after the digits therefore leaves out a companion file ending in "-wal".
    const std::regex re(pattern);
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (std::regex_match(entry.path().filename().string(), re)) found.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

// ---- Values ----

TEST(SaveStoreValues, EachTypeRoundTrips) {
    auto store = SaveStore::OpenInMemory();
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(store.Path().empty());

    // Covers both ends of the 32-bit range, and zero. The loads return optionals, so an absent key
    // would compare unequal to 0 here and to false in the next loop, instead of passing by
    // accident.
    for (const std::int32_t value : {0, 1, -1, 1000000, INT32_MIN, INT32_MAX}) {
        const std::string key = "int." + std::to_string(value);
        ASSERT_TRUE(store.SaveInt(key, value));
        EXPECT_TRUE(store.HasInt(key)) << key;
        EXPECT_EQ(store.LoadInt(key), value) << key;
    }
    for (const bool value : {true, false}) {
        const std::string key = value ? "bool.true" : "bool.false";
        ASSERT_TRUE(store.SaveBool(key, value));
        EXPECT_TRUE(store.HasBool(key)) << key;
        EXPECT_EQ(store.LoadBool(key), value) << key;
    }

    ASSERT_TRUE(store.SaveEnum("unlock", TestUnlock::Shield));
    EXPECT_TRUE(store.HasEnum<TestUnlock>("unlock"));
    EXPECT_EQ(store.LoadEnum<TestUnlock>("unlock"), TestUnlock::Shield);
    EXPECT_EQ(store.LoadEnum("unlock", "TestUnlock"), -7);  // the untyped form sees the same entry

    // Saved by name and number, then loaded through the enum type: this works only if the name
    // given here equals the one EnumName supplies for TestWeather.
    ASSERT_TRUE(store.SaveEnum("weather", "TestWeather", 255));
    EXPECT_EQ(store.LoadEnum<TestWeather>("weather"), TestWeather::Storm);
}

TEST(SaveStoreValues, OverwriteReplacesValueAndType) {
    auto store = SaveStore::OpenInMemory();
    ASSERT_TRUE(store.SaveInt("coins", 5));
    ASSERT_TRUE(store.SaveInt("coins", 9));
    EXPECT_EQ(store.LoadInt("coins"), 9);

    // Saving under another type is no mismatch: it replaces the entry, type included. Entries()
    // then shows a single row with true held as 1, not a second row beside the int.
    ASSERT_TRUE(store.SaveBool("coins", true));
    EXPECT_EQ(store.LoadBool("coins"), true);
    EXPECT_EQ(store.Entries(), (std::vector<SaveEntry>{{"coins", "bool", 1}}));
}

TEST(SaveStoreValues, AbsentKeyReadsAsNothingAndLogsNothing) {
    auto store = SaveStore::OpenInMemory();
    ASSERT_TRUE(store.SaveInt("present", 1));
    // Capture starts after the save, so the check for silence concerns the reads alone.
    LogCapture log;
    EXPECT_FALSE(store.HasKey("absent"));
    EXPECT_FALSE(store.HasInt("absent"));
    EXPECT_EQ(store.LoadInt("absent"), std::nullopt);
    EXPECT_EQ(store.LoadBool("absent"), std::nullopt);
    EXPECT_EQ(store.LoadEnum<TestUnlock>("absent"), std::nullopt);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(SaveStoreValues, EmptyEnumerationNameIsRefused) {
    auto store = SaveStore::OpenInMemory();
    LogCapture log;
    // Refusal means a false result, one logged error and no entry left behind under the key.
    EXPECT_FALSE(store.SaveEnum("unlock", "", 3));
    EXPECT_FALSE(store.HasKey("unlock"));
    EXPECT_EQ(log.Errors().size(), 1u);
}

// ---- Type mismatches ----

enum class Kind { Int, Bool, Enum };

// Pairs a way of calling the store with the name expected in its log lines. For Enum the name is
// also passed to the store; for Int and Bool it serves the messages only.
struct Typed {
    Kind kind;
    std::string typeName;  // what the store records: "int", "bool" or the enumeration's name
};

// Saves the number 1, or true, which suits all three kinds, so the mismatch cases differ in type
// and not in value. The ASSERT macros need a void function, and a failure returns from this helper
// without stopping the test that called it.
void SaveAs(SaveStore& store, const Typed& t, const std::string& key) {
    switch (t.kind) {
        case Kind::Int:
            ASSERT_TRUE(store.SaveInt(key, 1));
            break;
        case Kind::Bool:
            ASSERT_TRUE(store.SaveBool(key, true));
            break;
        case Kind::Enum:
            ASSERT_TRUE(store.SaveEnum(key, t.typeName, 1));
            break;
    }
}

// Asks for presence under the given type. Together with LoadsAs it lets the mismatch test check
// that the two ways of reading share one log line.
bool HasAs(const SaveStore& store, const Typed& t, const std::string& key) {
    switch (t.kind) {
        case Kind::Int:
            return store.HasInt(key);
        case Kind::Bool:
            return store.HasBool(key);
        case Kind::Enum:
            return store.HasEnum(key, t.typeName);
    }
    // Every enumerator returns above; this covers a Kind value outside the enumeration.
    return false;
}

// Reports whether a value comes back, not which one, since SaveAs stores the same number for every
// kind.
bool LoadsAs(const SaveStore& store, const Typed& t, const std::string& key) {
    switch (t.kind) {
        case Kind::Int:
            return store.LoadInt(key).has_value();
        case Kind::Bool:
            return store.LoadBool(key).has_value();
        case Kind::Enum:
            return store.LoadEnum(key, t.typeName).has_value();
    }
    return false;
}

TEST(SaveStoreMismatch, OtherTypeLogsOneLineOnceAndReadsAsAbsent) {
    const Typed intT{Kind::Int, "int"}, boolT{Kind::Bool, "bool"}, unlockT{Kind::Enum, "TestUnlock"},
        weatherT{Kind::Enum, "TestWeather"};
    const struct {
        Typed stored, asked;
    } cases[] = {
        {intT, boolT}, {intT, unlockT}, {boolT, intT}, {boolT, unlockT}, {unlockT, intT}, {unlockT, weatherT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("stored " + c.stored.typeName + ", asked " + c.asked.typeName);
        // A new store for each case, because all cases use the same key and each expects its own
        // first log line.
        auto store = SaveStore::OpenInMemory();
        SaveAs(store, c.stored, "progress.key");

        LogCapture log;
        // The Has call comes first and uses up the one log line, so the Load call further down
        // must stay silent although it is a different method.
        EXPECT_FALSE(HasAs(store, c.asked, "progress.key"));
        ASSERT_EQ(log.Errors().size(), 1u);
        const std::string& line = log.Errors()[0];
        EXPECT_NE(line.find("progress.key"), std::string::npos) << line;
        EXPECT_NE(line.find("stored as " + c.stored.typeName), std::string::npos) << line;
        EXPECT_NE(line.find("asked for as " + c.asked.typeName), std::string::npos) << line;

        // Read again and again (a purchase reads the coins five times), it is logged no more.
        log.Clear();
        EXPECT_FALSE(LoadsAs(store, c.asked, "progress.key"));
        EXPECT_TRUE(log.Errors().empty());

        // The entry itself is untouched: its own type still reads it.
        log.Clear();
        EXPECT_TRUE(store.HasKey("progress.key"));
        EXPECT_TRUE(LoadsAs(store, c.stored, "progress.key"));
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST(SaveStoreMismatch, TemplatedEnumOfAnotherTypeIsAbsent) {
    auto store = SaveStore::OpenInMemory();
    // Sword is 3, which would fit the 8-bit type of TestWeather, so the refusal below has to come
    // from the recorded type name and not from a range check.
    ASSERT_TRUE(store.SaveEnum("choice", TestUnlock::Sword));
    LogCapture log;
    EXPECT_FALSE(store.HasEnum<TestWeather>("choice"));
    EXPECT_EQ(store.LoadEnum<TestWeather>("choice"), std::nullopt);
    // One error for two reads: HasEnum logs it and LoadEnum does not repeat it.
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(store.LoadEnum<TestUnlock>("choice"), TestUnlock::Sword);
}

// A store made before its table was STRICT (or edited by hand) may hold anything in a value column without a
// type; SQLite would read 'lots' as 0, '1e9' as 1 and 1.75 as 1 without a word.
TEST(SaveStoreMismatch, ValuesThatAreNoWholeNumberReadAsAbsentWithTheKeyAndValueLoggedOnce) {
    TempDir dir;
    const fs::path file = dir / "save.db";
    {
        sqlite3* db = nullptr;
        // The table is made with plain SQLite because the store's own calls could not write such
        // values. The value column has no declared type, so SQLite keeps each value as given; an
        // INTEGER column would turn the text '1e9' into the number 1000000000 and spoil that case.
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
                               "INSERT INTO entries VALUES ('words', 'int', 'lots'), ('exponent', 'int', '1e9'),"
                               " ('fraction', 'int', 1.75), ('bytes', 'int', x'0102'), ('nothing', 'int', NULL),"
                               " ('flag', 'bool', 'yes'), ('good', 'int', 7)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closing the raw handle here leaves the store as the only user of the file when it opens
        // it.
        sqlite3_close(db);
    }
    // Each text names the key, the value and its kind. The blob x'0102' is reported by its length,
    // 2 bytes, and 1.75 with six decimals.
    const struct {
        const char* key;
        const char* logged;
    } cases[] = {
        {"words", "'words' = 'lots' (text)"},
        {"exponent", "'exponent' = '1e9' (text)"},
        {"fraction", "'fraction' = 1.750000 (a fraction)"},
        {"bytes", "'bytes' = 2 bytes (a blob)"},
        {"nothing", "'nothing' = nothing (null)"},
        {"flag", "'flag' = 'yes' (text)"},
    };
    auto store = SaveStore::Open(file);
    // A table with an untyped value column is still accepted in place; the bad values are dealt
    // with one by one as they are read.
    ASSERT_TRUE(store.IsPersistent());
    for (const auto& c : cases) {
        LogCapture log;
        // Only this row is recorded as bool. Reading it as an int would run into the type mismatch
        // and log a different line.
        const bool isFlag = std::string(c.key) == "flag";
        EXPECT_FALSE(isFlag ? store.LoadBool(c.key).has_value() : store.LoadInt(c.key).has_value()) << c.key;
        ASSERT_EQ(log.Errors().size(), 1u) << c.key;
        EXPECT_NE(log.Errors()[0].find(c.logged), std::string::npos) << log.Errors()[0];
        EXPECT_TRUE(store.HasKey(c.key)) << "the value stays until the game writes the key";
        // Here the Load call logs and the Has call must stay silent, the reverse of the order in
        // the mismatch test above.
        log.Clear();
        EXPECT_FALSE(isFlag ? store.HasBool(c.key) : store.HasInt(c.key));
        EXPECT_TRUE(log.Errors().empty()) << c.key << " logged twice";
    }
    EXPECT_EQ(store.LoadInt("good"), 7);
    // A save replaces the unreadable value, so the key works again without any separate repair.
    ASSERT_TRUE(store.SaveInt("words", 3));
    EXPECT_EQ(store.LoadInt("words"), 3);
}

// ---- Transactions ----

TEST(SaveStoreTransaction, SavesInOneScopeCommitTogetherOrNotAtAll) {
    TempDir dir;
    const fs::path file = dir / "save.db";
    {
        auto store = SaveStore::Open(file);
        ASSERT_TRUE(store.SaveInt("coins", 1000));
        // Taken after the first save, so the checks below measure only what the transaction adds.
        const auto before = store.Commits();
        {
            // Commits when its scope ends. The three saves inside raise the count by one in total.
            SaveStore::Transaction purchase(store);
            EXPECT_TRUE(store.SaveInt("coins", 900));
            {
                // When this inner scope ends nothing is committed yet, which the Commits() check
                // further down confirms; the outer transaction still decides about the health
                // entry.
                SaveStore::Transaction inner(store);  // joins the outer one
                EXPECT_TRUE(store.SaveInt("health", 150));
            }
            EXPECT_EQ(store.LoadInt("coins"), 900) << "reads inside see the transaction's own saves";
            EXPECT_TRUE(store.SaveInt("price", 200));
            EXPECT_EQ(store.Commits(), before) << "nothing is committed before the scope ends";
        }
        EXPECT_EQ(store.Commits(), before + 1);

        // An exception leaving the scope keeps none of its saves.
        try {
            // Destroyed while the exception unwinds, and that must drop both saves: coins returns
            // to 900 instead of 1, and phase has never existed.
            SaveStore::Transaction result(store);
            store.SaveInt("coins", 1);
            store.SaveInt("phase", 4);
            throw std::runtime_error("a set-up error half-way through");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(store.LoadInt("coins"), 900);
        EXPECT_FALSE(store.HasKey("phase"));

        // Ended by hand before its scope ends. The first Commit() keeps the save and reports true;
        // a second one has nothing left to commit and reports false. Being declared after the
        // store, the object is also destroyed before it.
        SaveStore::Transaction early(store);
        store.SaveInt("phase", 2);
        EXPECT_TRUE(early.Commit());
        EXPECT_FALSE(early.Commit());
    }
    auto reopened = SaveStore::Open(file);
    // The list is in key order, not in the order of saving, and phase is 2 from the explicit
    // commit, not the 4 that was dropped.
    EXPECT_EQ(reopened.Entries(),
              (std::vector<SaveEntry>{
                  {"coins", "int", 900}, {"health", "int", 150}, {"phase", "int", 2}, {"price", "int", 200}}));
}

// ---- Mirror ----

// What a browser's IndexedDB would keep: each key's last value with the commit that wrote it.
struct FakeMirror : platform::SaveMirror {
    // Kept outside the mirror because each store takes ownership of its FakeMirror and destroys
    // it. The state carries over from one store to the next, as browser storage would across page
    // loads, and must outlive them all.
    struct State {
        std::vector<platform::MirroredEntry> entries;
        std::vector<std::pair<std::uint64_t, std::vector<SaveEntry>>> writes;
        int resets = 0;
    };
    explicit FakeMirror(State& s) : state(s) {}
    std::vector<platform::MirroredEntry> Load() override { return state.entries; }
    // Notes the call for the test, then updates or appends each key and stamps it with this
    // commit's number. Keys that are not in changed keep their older number.
    void Write(std::uint64_t seq, const std::vector<SaveEntry>& changed) override {
        state.writes.push_back({seq, changed});
        for (const SaveEntry& c : changed) {
            auto it = std::find_if(state.entries.begin(), state.entries.end(),
                                   [&](const auto& e) { return e.entry.key == c.key; });
            if (it == state.entries.end())
                state.entries.push_back({c, seq});
            else
                *it = {c, seq};
        }
    }
    // Drops everything held and takes the full list under a single number. It is counted in resets
    // and not added to writes, so writes shows ordinary commits only.
    void Reset(std::uint64_t seq, const std::vector<SaveEntry>& all) override {
        ++state.resets;
        state.entries.clear();
        for (const SaveEntry& e : all) state.entries.push_back({e, seq});
    }
    State& state;
};

TEST(SaveStoreMirror, EachCommitReachesTheMirrorInOrderAndTheNewerSideWinsOnOpening) {
    TempDir dir;
    const fs::path file = dir / "save.db";
    FakeMirror::State mirror;
    {
        // Opened without a mirror, so the file holds data while the mirror is still empty; the
        // next opening has to notice that.
        auto store = SaveStore::Open(file);
        store.SaveInt("coins", 5);  // a save from before the store was mirrored
    }
    {
        auto store = SaveStore::Open(file, std::make_unique<FakeMirror>(mirror));
        EXPECT_EQ(mirror.resets, 1) << "a first run hands the mirror the whole file";
        store.SaveInt("coins", 10);
        {
            // Sets coins twice, to 20 and then to 30. The mirror must get one write carrying 30,
            // with no trace of 20.
            SaveStore::Transaction t(store);
            store.SaveInt("coins", 20);
            store.SaveBool("sfx", true);
            store.SaveInt("coins", 30);
        }
    }
    // One write for the single save and one for the transaction; the initial hand-over went
    // through Reset and does not count.
    ASSERT_EQ(mirror.writes.size(), 2u);
    EXPECT_LT(mirror.writes[0].first, mirror.writes[1].first);
    EXPECT_EQ(mirror.writes[1].second, (std::vector<SaveEntry>{{"coins", "int", 30}, {"sfx", "bool", 1}}))
        << "a transaction's changed keys, each with its last value, and nothing else";

    // Commits that reached the mirror but not the file (the page closed before its file was copied).
    const std::string fileAfterTwo = ReadBytes(file);
    {
        // These two commits reach both sides. Putting the earlier bytes back afterwards leaves the
        // file two commits behind the mirror.
        auto store = SaveStore::Open(file, std::make_unique<FakeMirror>(mirror));
        store.SaveInt("coins", 40);
        store.SaveInt("level", 2);
    }
    WriteBytes(file, fileAfterTwo);
    {
        // The mirror is ahead, so its values 40 and 2 must win over the file, which has coins at
        // 30 and no level. The reset count stays at 1: the older file must not overwrite the
        // mirror.
        auto store = SaveStore::Open(file, std::make_unique<FakeMirror>(mirror));
        EXPECT_EQ(store.LoadInt("coins"), 40);
        EXPECT_EQ(store.LoadInt("level"), 2);
        EXPECT_EQ(mirror.resets, 1);
    }
    // A damaged file is set aside; the mirror still has everything.
    WriteBytes(file, RandomBytes(4096, 9));
    {
        LogCapture log;
        // The fresh file that replaces the damaged one is filled from the mirror, including sfx,
        // which was last written several openings ago.
        auto store = SaveStore::Open(file, std::make_unique<FakeMirror>(mirror));
        EXPECT_EQ(store.Entries(),
                  (std::vector<SaveEntry>{{"coins", "int", 40}, {"level", "int", 2}, {"sfx", "bool", 1}}));
    }
    // A mirror left behind (the file newer, as after a cleared browser cache) takes the whole file.
    mirror.entries.resize(1);
    // One entry at commit 1 is older than the file's state, so opening has to replace the mirror's
    // contents with the file's three entries.
    mirror.entries[0].seq = 1;
    {
        auto store = SaveStore::Open(file, std::make_unique<FakeMirror>(mirror));
        EXPECT_EQ(mirror.resets, 2);
        EXPECT_EQ(mirror.entries.size(), 3u);
    }
}

// ---- Files ----

TEST(SaveStoreFile, AwkwardKeysAreStoredExactly) {
    TempDir dir;
    // Each key is saved with its position as the value, so two keys confused with each other would
    // show. The explicit length 10 keeps the zero byte and what follows it. A store that cut keys
    // at the zero byte would file that key, number 8, under "nul", where number 9 would overwrite
    // it.
    const std::vector<std::string> keys = {
        "",
        "a;b",
        "it's",
        "\"quoted\"",
        "'); DROP TABLE entries; --",
        "line\nbreak",
        "%_*?",
        "\xc3\xa9p\xc3\xa9\xc3\xa9",
        std::string("nul\0inside", 10),
        "nul",
    };
    {
        auto store = SaveStore::Open(dir / "save.db");
        for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(store.SaveInt(keys[i], static_cast<int>(i)));
    }
    auto store = SaveStore::Open(dir / "save.db");
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store.LoadInt(keys[i]), static_cast<int>(i)) << i;

    std::vector<std::string> listed;
    for (const auto& entry : store.Entries()) listed.push_back(entry.key);
    std::vector<std::string> sorted = keys;
    // Strings compare byte by byte as unsigned values, so the accented key sorts after the plain
    // ASCII ones, and "nul" before the longer key it begins. The store must list its keys in that
    // same order.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listed, sorted);
}

TEST(SaveStoreFile, ReopenSeesEverySaveInKeyOrder) {
    TempDir dir;
    const fs::path file = dir / "save.db";
    {
        auto first = SaveStore::Open(file);
        // Every save below goes through the moved-to store. The moved-from one is destroyed at the
        // end of the same scope and must not disturb the file.
        SaveStore store = std::move(first);  // the app may move its store into place
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_EQ(store.Path(), file);
        ASSERT_TRUE(store.SaveInt("stats.wins", 12));
        ASSERT_TRUE(store.SaveEnum("unlock.next", TestUnlock::Sword));
        ASSERT_TRUE(store.SaveBool("audio.muted", true));
        ASSERT_TRUE(store.SaveInt("stats.wins", 13));
    }
    // Capture starts before opening, so this also checks that an intact file opens without a log
    // line.
    LogCapture log;
    auto store = SaveStore::Open(file);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(store.LoadInt("stats.wins"), 13);
    EXPECT_EQ(store.LoadBool("audio.muted"), true);
    EXPECT_EQ(store.LoadEnum<TestUnlock>("unlock.next"), TestUnlock::Sword);
    EXPECT_EQ(store.Entries(), (std::vector<SaveEntry>{
                                   {"audio.muted", "bool", 1},
                                   {"stats.wins", "int", 13},
                                   {"unlock.next", "TestUnlock", 3},
                               }));
}

// A process that dies right after a save returns, without closing anything, has still kept it.
TEST(SaveStoreFile, SaveSurvivesAProcessDyingRightAfterIt) {
#if !GTEST_HAS_DEATH_TEST
    GTEST_SKIP() << "needs a child process (fork), which this host has not";
#else
    TempDir dir;
    const fs::path file = dir / "save.db";
    // The temporary store is destroyed at the end of this statement, which frees the file for the
    // child process.
    ASSERT_TRUE(SaveStore::Open(file).SaveInt("level", 1));
    // The statement runs in a child process. std::_Exit skips destructors, so the store there is
    // never closed, and the exit code tells the parent whether both saves reported success.
    EXPECT_EXIT(
        {
            auto store = SaveStore::Open(file);
            const bool saved = store.SaveInt("level", 2) && store.SaveBool("seen", true);
            std::_Exit(saved ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    auto store = SaveStore::Open(file);
    EXPECT_EQ(store.LoadInt("level"), 2);
    EXPECT_EQ(store.LoadBool("seen"), true);
#endif
}

// A store that is written all session and never closed (a browser tab is just dropped) keeps its log short:
// the whole log is what a browser copies to IndexedDB after each write.
TEST(SaveStoreFile, ManyWritesWithoutClosingKeepTheLogShort) {
    TempDir dir;
    const fs::path file = dir / "save.db";
    auto store = SaveStore::Open(file);
    // 200 commits over 40 keys, five for each. Key coins19 is written at i = 19, 59, 99, 139 and
    // 179, so 179 is the value expected at the end.
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(store.SaveInt("coins" + std::to_string(i % 40), i));
    // Measured while the store is still open: "-wal" is the name SQLite gives the log beside a
    // database, and closing the last connection normally removes it.
    EXPECT_LT(fs::file_size(fs::path(file.string() + "-wal")), 100u * 1024u);  // 200 pages' worth without checkpoints
    EXPECT_EQ(store.LoadInt("coins19"), 179);
}

// A second game on the same save must not write under the first one, nor take the file for damaged.
TEST(SaveStoreFile, FileInUseGivesASecondStoreMemoryOnly) {
    TempDir dir;
    const fs::path file = dir / "save.db";
    ASSERT_TRUE(SaveStore::Open(file).SaveInt("level", 3));
    auto first = SaveStore::Open(file);  // only reads until the second store has come and gone
    {
        LogCapture log;
        // The first store has not written anything yet, so opening alone must be enough to keep
        // others off the file.
        auto second = SaveStore::Open(file);
        EXPECT_FALSE(second.IsPersistent());
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(file.string()), std::string::npos) << log.Errors()[0];
        // This 99 lives in memory only. The first store still reads 3 at the end of the test.
        ASSERT_TRUE(second.SaveInt("level", 99));
    }
    EXPECT_TRUE(FilesMatching(dir.Path(), ".*damaged.*").empty());
    ASSERT_TRUE(first.SaveInt("coins", 5));
    EXPECT_EQ(first.LoadInt("level"), 3);
}

TEST(SaveStoreFile, MissingParentFoldersAreCreated) {
    TempDir dir;
    const fs::path file = dir / "a/b/c/save.db";
    {
        auto store = SaveStore::Open(file);
        EXPECT_TRUE(store.IsPersistent());
        ASSERT_TRUE(store.SaveInt("k", 4));
    }
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(SaveStore::Open(file).LoadInt("k"), 4);
}

TEST(SaveStoreFile, ZeroLengthFileIsANewStore) {
    TempDir dir;
    const fs::path file = dir / "save.db";
    // Unlike a file of one stray byte, which counts as damage further down, an empty file holds
    // nothing to preserve: it is used in place, with no log line and nothing set aside.
    WriteBytes(file, "");
    LogCapture log;
    {
        auto store = SaveStore::Open(file);
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_TRUE(store.Entries().empty());
        ASSERT_TRUE(store.SaveInt("k", 1));
    }
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(FilesMatching(dir.Path(), ".*damaged.*").empty());
    EXPECT_EQ(SaveStore::Open(file).LoadInt("k"), 1);
}

// ---- Damaged files ----

// The bytes of an SQLite database made by sql, as another program might leave at our path.
std::string SqliteFile(const fs::path& scratch, const char* sql) {
    // Uses EXPECT and not ASSERT because the function returns a value. The database is closed
    // before its bytes are read, and the scratch file is removed so that only the returned copy
    // remains.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(scratch.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::string bytes = ReadBytes(scratch);
    fs::remove(scratch);
    return bytes;
}

// A real store of several pages whose second page (the table's root) is overwritten.
std::string StoreWithBrokenPage(const fs::path& scratch) {
    {
        // The inner scope closes the store so that its pages are in the main file before it is
        // read. The 400 keys are 45 to 47 characters long, about 18,700 bytes in all, which
        // spreads the table over several 4096-byte pages.
        auto store = SaveStore::Open(scratch);
        for (int i = 0; i < 400; ++i) store.SaveInt("key." + std::to_string(i) + std::string(40, 'x'), i);
    }
    std::string bytes = ReadBytes(scratch);
    const std::string garbage = RandomBytes(4096, 3);
    // Bytes 4096 to 8191 are the second page. The size check keeps replace() from throwing on a
    // file that is too short, which would then be returned undamaged.
    if (bytes.size() >= 8192) bytes.replace(4096, 4096, garbage);
    fs::remove(scratch);
    return bytes;
}

TEST(SaveStoreDamaged, DamagedFileIsSetAsideAndAFreshStoreTakesItsPlace) {
    TempDir dir;
    // The length is given because the sixteenth byte is a zero, at which a plain string conversion
    // would stop after 15.
    const std::string header("SQLite format 3\0", 16);
    const struct {
        const char* name;
        std::string bytes;
        std::string walBytes;  // a leftover log beside the file, moved with it
    } cases[] = {
        {"random bytes", RandomBytes(8192, 1), ""},
        {"one byte", "x", ""},  // SQLite alone takes this for an empty database and writes over it
        {"someone else's database", SqliteFile(dir / "other.db", "CREATE TABLE scores (name TEXT, points INT)"), ""},
        {"save table of another shape", SqliteFile(dir / "shape.db", "CREATE TABLE entries (k TEXT, v INT)"), ""},
        {"random bytes with a log", RandomBytes(5000, 2), RandomBytes(3000, 4)},
        {"database header then garbage", header + RandomBytes(4080, 5), ""},
        {"broken table page with a log", StoreWithBrokenPage(dir / "scratch.db"), RandomBytes(3000, 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The distance from the start of the array is the case's index, giving each case its own
        // folder: case-0, case-1 and so on.
        const fs::path folder = dir / (std::string("case-") + std::to_string(&c - cases));
        fs::create_directories(folder);
        const fs::path file = folder / "save.db";
        WriteBytes(file, c.bytes);
        // Placed where SQLite looks for the log of save.db. It must travel with the damaged file,
        // or the fresh store would start beside a log that is not its own.
        if (!c.walBytes.empty()) WriteBytes(folder / "save.db-wal", c.walBytes);

        LogCapture log;
        {
            auto store = SaveStore::Open(file);
            EXPECT_TRUE(store.IsPersistent());
            EXPECT_TRUE(store.Entries().empty());
            ASSERT_TRUE(store.SaveInt("fresh", 1));
        }
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(file.string()), std::string::npos) << log.Lines()[0];

        // Eight digits, a hyphen and six digits, with nothing after them, so the moved log is not
        // counted as a second damaged file.
        const auto aside = FilesMatching(folder, R"(save\.db\.damaged-\d{8}-\d{6})");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(log.Lines()[0].find("moved it to " + aside[0].string()), std::string::npos) << log.Lines()[0];
        EXPECT_TRUE(SameBytes(ReadBytes(aside[0]), c.bytes));
        if (!c.walBytes.empty()) {
            EXPECT_TRUE(SameBytes(ReadBytes(aside[0].string() + "-wal"), c.walBytes));
        }

        log.Clear();
        // The replacement is an ordinary store: it opens silently and has kept the entry.
        EXPECT_EQ(SaveStore::Open(file).LoadInt("fresh"), 1);
        EXPECT_TRUE(log.Lines().empty());
    }
}

// A header SQLite cannot use ("unsupported file format" and its like) is damage too: kept in place it would
// leave every later start on an in-memory store and the progress never kept again.
TEST(SaveStoreDamaged, AHeaderSqliteCannotUseIsSetAsideLikeAnyOtherDamage) {
    TempDir dir;
    std::string good;
    {
        auto store = SaveStore::Open(dir / "good.db");
        store.SaveInt("coins", 900);
    }
    good = ReadBytes(dir / "good.db");
    // Each case flips one bit of a valid header. For a page size of 4096, bytes 16 and 17 hold
    // 0x1000; the flip makes it 0x1100, or 4352, which is not a power of two and so no valid size.
    const struct {
        size_t byte;
        unsigned char bit;
        const char* what;
    } cases[] = {
        {47, 0x10, "schema format number"},
        {16, 0x01, "page size"},
        {18, 0x04, "write version"},
        {19, 0x04, "read version"},
        {21, 0x01, "payload fraction"},
        {59, 0x04, "text encoding"},
        {44, 0x80, "schema format, high byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir / ("case-" + std::to_string(c.byte) + "-" + std::to_string(c.bit));
        fs::create_directories(folder);
        std::string bytes = good;
        bytes[c.byte] = static_cast<char>(bytes[c.byte] ^ c.bit);
        WriteBytes(folder / "save.db", bytes);
        LogCapture log;
        auto store = SaveStore::Open(folder / "save.db");
        EXPECT_TRUE(store.IsPersistent());
        const auto aside = FilesMatching(folder, R"(save\.db\.damaged-\d{8}-\d{6})");
        // Two outcomes are accepted. If coins still reads 900, SQLite tolerated the changed byte
        // and nothing may have been moved; otherwise the file must have been set aside unchanged
        // with one error. Byte 47 has to take the second path.
        if (store.LoadInt("coins") == 900) {  // a byte SQLite does not read (some are only checked when written)
            EXPECT_NE(c.byte, 47u) << "SQLite answers 'unsupported file format' for this one";
            EXPECT_TRUE(aside.empty());
            continue;
        }
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("is damaged or not a save"), std::string::npos) << log.Errors()[0];
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(SameBytes(ReadBytes(aside[0]), bytes));
        EXPECT_TRUE(store.SaveInt("coins", 1));
    }
}

TEST(SaveStoreDamaged, SecondDamageNeverOverwritesTheFirst) {
    TempDir dir;
    const fs::path file = dir / "save.db";
    // Two different contents, so the check at the end can tell whether either was lost.
    const std::string first = RandomBytes(4096, 10), second = RandomBytes(4096, 11);
    LogCapture log;
    WriteBytes(file, first);
    { auto store = SaveStore::Open(file); }
    WriteBytes(file, second);
    { auto store = SaveStore::Open(file); }

    // The pattern is looser than in the tests above, because two openings within one second would
    // get the same time in their names and one needs something more to stay distinct.
    const auto aside = FilesMatching(dir.Path(), R"(save\.db\.damaged-.*)");
    ASSERT_EQ(aside.size(), 2u);
    const std::string a = ReadBytes(aside[0]), b = ReadBytes(aside[1]);
    // Accepts either order, since sorting by name need not put the older file first.
    EXPECT_TRUE((a == first && b == second) || (a == second && b == first)) << "an aside file lost its bytes";
}

// ---- Unusable locations ----

TEST(SaveStoreUnusable, FallsBackToMemoryWithOneLogLine) {
    TempDir dir;
    // Prepares two paths that can never be opened as a file: one whose parent is a regular file,
    // and one that is itself a folder.
    WriteBytes(dir / "plain-file", "not a folder");
    fs::create_directories(dir / "folder-named-save.db");
    const struct {
        const char* name;
        fs::path path;
    } cases[] = {
        {"parent is a file", dir / "plain-file/save.db"},
        {"path is a folder", dir / "folder-named-save.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        auto store = SaveStore::Open(c.path);
        EXPECT_FALSE(store.IsPersistent());
        EXPECT_TRUE(store.Path().empty());
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(c.path.string()), std::string::npos) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find("in-memory"), std::string::npos) << log.Errors()[0];

        // The fallback store still has to work for the rest of the session, even though nothing it
        // holds reaches the disk.
        ASSERT_TRUE(store.SaveInt("k", 2));
        EXPECT_EQ(store.LoadInt("k"), 2);
    }
    // Nothing was moved aside: a folder is not a damaged save.
    EXPECT_TRUE(fs::is_directory(dir / "folder-named-save.db"));
    EXPECT_TRUE(FilesMatching(dir.Path(), ".*damaged.*").empty());
}

// ---- Default path ----

// Sets or clears an environment variable for one scope and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string because the pointer from getenv may stop being valid once setenv
        // changes the variable. An unset variable leaves old_ empty, which the destructor keeps
        // apart from one set to an empty string.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Keeps the pointer and not a copy, so the name must outlive the object; the callers pass
    // string literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SaveStorePath, DefaultPathFollowsTheEnvironment) {
    // A null pointer means unset. The cases fix the order: a non-empty TORVANE_SAVE is taken as it
    // is, then XDG_DATA_HOME if it is an absolute path, then .local/share under HOME, and at last
    // a bare save.db. An empty or relative value is passed over.
    const struct {
        const char* save;
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/tmp/mine.db", "/xdg", "/home/p", "/tmp/mine.db"},
        {"", "/xdg", "/home/p", "/xdg/torvane/save.db"},
        {nullptr, "/xdg", "/home/p", "/xdg/torvane/save.db"},
        {nullptr, "relative/xdg", "/home/p", "/home/p/.local/share/torvane/save.db"},
        {nullptr, "", "/home/p", "/home/p/.local/share/torvane/save.db"},
        {nullptr, nullptr, nullptr, "save.db"},
    };
    for (const auto& c : cases) {
        // All three variables are set for each case and restored at the end of each pass, so no
        // case sees the values of the one before or of the machine running the test.
        ScopedEnv save("TORVANE_SAVE", c.save), xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(SaveStore::DefaultPath(), fs::path(c.expected)) << c.expected;
    }
}

}  // namespace
