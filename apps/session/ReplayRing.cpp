/*
 * Loads the ring's file into memory once, in the constructor, and from then on treats the
 * in-memory list as the truth. Every change edits that list first and then rewrites the whole file
 * from it through Write. Lines are checked only for length and alphabet, not decoded, so a kept
 * line may still be refused when it is played.
 */
#include "ReplayRing.h"

#include <cctype>
#include <fstream>
#include <system_error>

#include "Replay.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

namespace session {
namespace {

namespace fs = std::filesystem;

// A line that can be a replay's text: base64url characters within a replay's length.
bool LooksLikeReplay(const std::string& line) {
    if (line.empty() || line.size() > kMaxReplayText) return false;
    for (char c : line)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

}  // namespace

ReplayRing::ReplayRing(fs::path file) : file_(std::move(file)) {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    // Twice a full ring: 2 * 20 * (16384 + 1) = 655400 bytes. One byte more is asked for, so that
    // a longer file shows itself without being read whole.
    constexpr size_t kMaxFile = 2 * kSize * (kMaxReplayText + 1);
    std::string text(kMaxFile + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    in.close();
    bool damaged = text.size() > kMaxFile;
    if (damaged) text.resize(kMaxFile);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (line.empty()) continue;
        if (LooksLikeReplay(line))
            replays_.push_back(std::move(line));
        else
            damaged = true;
    }
    // The newest lines are at the end: of 23, the first three go.
    if (replays_.size() > kSize) replays_.erase(replays_.begin(), replays_.end() - kSize);
    if (!damaged) return;
    // Starts as an error, so that an empty aside name counts as a failure; a rename that is tried
    // overwrites it.
    std::error_code ec = std::make_error_code(std::errc::file_exists);
    const fs::path aside = platform::DamagedName(file_);
    if (!aside.empty()) fs::rename(file_, aside, ec);
    platform::Log::Error(
        "the recent replays in " + file_.string() + " are damaged: " +
        (ec ? "they could not be set aside (" + ec.message() + ")" : "set aside as " + aside.string()) + "; " +
        std::to_string(replays_.size()) + " readable ones kept");
    // Only after the rename, since writing otherwise would replace the damaged file that could not
    // be set aside.
    if (!ec) Write();  // the kept ones, under the ring's name
}

bool ReplayRing::Add(const std::string& code) {
    replays_.push_back(code);
    if (replays_.size() > kSize) replays_.erase(replays_.begin());
    // On failure the list still holds the code, so the next write that succeeds saves it too.
    return Write();
}

bool ReplayRing::ReplaceNewest(const std::string& code) {
    if (replays_.empty()) return Add(code);
    replays_.back() = code;
    return Write();
}

bool ReplayRing::Write() {
    const fs::path temporary = file_.string() + ".new";
    {
        // The inner block closes the stream before the rename; a failed write returns with the
        // ring's own file untouched.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& r : replays_) out << r << '\n';
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(temporary, file_, ec);
    return !ec;
}

}  // namespace session
