// The session's log file: nothing touched before it opens, the session before kept as .old, and a bound on size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LogFileTest, LinesWaitUntilItOpensThenItRotatesWhenItGrowsPastItsLimit) {
    const fs::path dir = fs::temp_directory_path() / ("torvane-log-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "torvane.log";
    std::ofstream(file) << "the last session\n";
    {
        platform::LogFile log(file);
        log.Write(platform::LogLevel::Info, "Awake");
        log.Write(platform::LogLevel::Error, "save: something");
        EXPECT_EQ(Read(file), "the last session\n") << "nothing is written before the program knows it runs";
        ASSERT_TRUE(log.Open());
        EXPECT_EQ(Read(file.string() + ".old"), "the last session\n");
        EXPECT_EQ(Read(file), "log: Awake\nerror: save: something\n");

        // An error repeated without end fills one file and the .old one, never more.
        const std::string line(1000, 'x');
        for (int i = 0; i < 600; ++i) log.Write(platform::LogLevel::Info, line);
        EXPECT_LE(fs::file_size(file), platform::LogFile::kLimit + line.size() + 6);
        EXPECT_GE(fs::file_size(file.string() + ".old"), platform::LogFile::kLimit);
        EXPECT_EQ(Read(file.string() + ".old").find("the last session"), std::string::npos);
    }
    fs::remove_all(dir);
}

}  // namespace
