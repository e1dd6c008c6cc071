// The last matches played, kept as replays beside the save store: a bounded ring, one replay a line of a text
// file, newest last. A damaged file (a line that is no replay's text, or far too much of it) is set aside
// under another name with one log line, and its readable lines are kept: it never stops the game.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace session {

class ReplayRing {
public:
    static constexpr size_t kSize = 20;

    explicit ReplayRing(std::filesystem::path file);  // reads the file, when there is one
    // Appends a replay's text and drops the oldest past kSize; written through a temporary file, so a write cut
    // short leaves the ring as it was. False when the folder cannot be written.
    bool Add(const std::string& code);
    // Puts code in place of the newest replay (a match kept at its game over, now whole); Add on an empty ring.
    bool ReplaceNewest(const std::string& code);
    const std::vector<std::string>& replays() const { return replays_; }  // oldest first
    const std::filesystem::path& file() const { return file_; }

private:
    bool Write();

    std::filesystem::path file_;
    std::vector<std::string> replays_;
};

}  // namespace session
