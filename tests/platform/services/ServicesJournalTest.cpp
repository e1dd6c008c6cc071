// The services' journal beside a save: one JSON line a call, kept to two bounded files however long the game
// is played.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/services/Services.h"

namespace {

namespace fs = std::filesystem;
using platform::ServicesJournal;

int LinesOf(const fs::path& file) {
    std::ifstream in(file);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

TEST(ServicesJournalTest, AFullJournalMovesToOldAndTheNextLineStartsANewOne) {
    const fs::path dir = fs::temp_directory_path() / ("torvane-journal-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "services.jsonl", old = dir / "services.jsonl.old";
    platform::World world;
    ServicesJournal& journal = world.GetSystem<ServicesJournal>();
    journal.SetFile(file);
    const std::string json = "{\"service\":\"app-events\",\"event\":\"" + std::string(200, 'x') + "\"}";
    const int perFile = static_cast<int>((ServicesJournal::kFileLimit + json.size()) / (json.size() + 1));
    for (int i = 0; i < perFile; ++i) journal.Record({"analytics", "e", json});
    EXPECT_FALSE(fs::exists(old)) << "the journal moves only once it has reached the limit";
    EXPECT_GE(fs::file_size(file), ServicesJournal::kFileLimit);

    journal.Record({"analytics", "e", json});
    EXPECT_EQ(LinesOf(old), perFile);
    EXPECT_EQ(LinesOf(file), 1);

    // Three more files' worth: only the latest two remain, each within the limit and one line.
    for (int i = 0; i < 3 * perFile; ++i) journal.Record({"analytics", "e", json});
    EXPECT_LE(fs::file_size(file), ServicesJournal::kFileLimit + json.size() + 1);
    EXPECT_LE(fs::file_size(old), ServicesJournal::kFileLimit + json.size() + 1);
    fs::remove_all(dir);
}

}  // namespace
