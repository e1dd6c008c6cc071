// The late files' bookkeeping.
#include "platform/content/LateContent.h"

#include <fstream>

#include "platform/content/Assets.h"

namespace platform {
namespace {

// Tracks the content paths still on their way: Read fills the set from the list file, Want reports
// a pending path to the host once, and Arrived takes it out before checking and announcing it.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void LateContent::Read(const std::filesystem::path& contentDir) {
    std::ifstream in(contentDir / kListFile);
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at '\n' only; a '\r' left by CRLF endings would keep the path from
        // matching any lookup.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) pending_.insert(line);
    }
}

bool LateContent::AnyPending(const std::string& extension) const {
    for (const std::string& path : pending_)
        if (EndsWith(path, extension)) return true;
    return false;
}

void LateContent::Want(const std::string& path) {
    if (!Pending(path) || !wanted_.insert(path).second) return;
    if (onWanted) onWanted(path);
}

void LateContent::Arrived(AssetDatabase& assets, const std::string& path) {
    if (!Pending(path)) return;
    // Erased first, so the handlers see the path as arrived; when check throws, no handler runs.
    pending_.erase(path);
    ++arrivals_;
    if (check) check(assets.contentDir(), path);
    for (const auto& handler : onArrived) handler(assets, path);
}

}  // namespace platform
