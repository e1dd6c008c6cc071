// Content files that a host delivers after start-up: a browser's page sends the first screen's files first and
// fetches the rest (music, the models not on the first screen) in the background. A file listed as late is
// not an error while it is on its way: whoever needs it waits (the renderer draws nothing in its place, a
// sound stays silent) and asks for it sooner; when it arrives it is checked as every media file is, and a
// broken one is a content error then. Without a list nothing is late, as in every program but the page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace platform {

class AssetDatabase;

class LateContent {
public:
    // The file in a content folder that lists its late files, one content path a line (the page's packing
    // step writes it into the first download).
    static constexpr const char* kListFile = "late-files.txt";

    void Read(const std::filesystem::path& contentDir);  // takes the folder's list, if it has one
    void Expect(const std::string& path) { pending_.insert(path); }
    bool Pending(const std::string& path) const { return pending_.count(path) != 0; }
    bool AnyPending(const std::string& extension) const;  // of the files whose names end so (".glb")
    size_t PendingCount() const { return pending_.size(); }

    // Asks the host for a file sooner, once per file: it is needed now.
    void Want(const std::string& path);
    std::function<void(const std::string& path)> onWanted;  // the host's side (the page's download queue)

    // The file is in the content folder now: checks it with `check` (which throws a ContentError naming it
    // when it is broken) and hands it to those who wait, through `onArrived`. An unlisted path changes nothing.
    void Arrived(AssetDatabase& assets, const std::string& path);
    std::function<void(const std::filesystem::path& contentDir, const std::string& path)> check;
    std::vector<std::function<void(AssetDatabase&, const std::string& path)>> onArrived;
    uint64_t arrivals() const { return arrivals_; }  // grows with every file that arrived

private:
    std::set<std::string> pending_;
    std::set<std::string> wanted_;
    uint64_t arrivals_ = 0;
};

}  // namespace platform
