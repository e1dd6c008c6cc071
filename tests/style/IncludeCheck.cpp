// The include rules of the tree, checked on its sources: no include makes a cycle between the folders of src/
// (the platform's kinds and the game's folders), and none runs up the layers apps -> game -> platform ->
// libraries (platform includes no game header; game code reaches no Bullet, SQLite, OpenAL or GL header, not
// even through a platform header). Each fault names the file and line of the include that breaks the rule.
//   torvane_include_check SOURCE_ROOT
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Layer { Libraries = 0, Platform = 1, Game = 2, Apps = 3 };

const char* LayerName(Layer layer) {
    switch (layer) {
        case Layer::Platform:
            return "platform";
        case Layer::Game:
            return "game";
        case Layer::Apps:
            return "apps";
        default:
            return "libraries";
    }
}

struct Include {
    int line = 0;
    std::string spelled;            // as written between the quotes or brackets
    std::optional<std::string> to;  // the tree's file it names (relative to the root), when it is one
};

struct SourceFile {
    std::string unit;  // "platform/core", "game/match", "game" (the game's own root), "apps/sim"
    Layer layer = Layer::Libraries;
    std::vector<Include> includes;
};

// The libraries game code must not see, by the paths their headers are included with.
struct Library {
    const char* name;
    std::regex header;
};
const std::vector<Library>& ForbiddenInGame() {
    static const std::vector<Library> libraries = {
        {"Bullet",
         std::regex(R"(^(bt[A-Za-z]+\.h|(BulletCollision|BulletDynamics|BulletSoftBody|LinearMath|bullet)/.*))")},
        {"SQLite", std::regex(R"(^sqlite3(ext)?\.h$)")},
        {"OpenAL", std::regex(R"(^(AL|OpenAL)/.*)")},
        {"GL", std::regex(R"(^(GL|GLES|GLES2|GLES3|EGL|KHR|GLFW)/.*)")},
    };
    return libraries;
}

std::optional<std::pair<std::string, Layer>> UnitOf(const std::string& path) {
    const std::vector<std::string> parts = [&] {
        std::vector<std::string> out;
        for (const auto& p : fs::path(path)) out.push_back(p.string());
        return out;
    }();
    if (parts.size() < 2) return std::nullopt;
    if (parts[0] == "src" && (parts[1] == "platform" || parts[1] == "game")) {
        const Layer layer = parts[1] == "platform" ? Layer::Platform : Layer::Game;
        if (parts.size() == 3) return std::make_pair(parts[1], layer);  // a file of the layer's own root
        return std::make_pair(parts[1] + "/" + parts[2], layer);
    }
    if (parts[0] == "apps" && parts.size() >= 3) return std::make_pair("apps/" + parts[1], Layer::Apps);
    return std::nullopt;
}

struct Edge {
    std::string first;  // the first include from one folder into the other
    int count = 0;
};
using Edges = std::map<std::string, std::map<std::string, Edge>>;  // folder -> folder it includes

class Checker {
public:
    explicit Checker(fs::path root) : root_(std::move(root)) {}

    int Run() {
        Scan();
        CheckLayers();
        CheckCycles();
        for (const auto& f : faults_) std::cout << f << '\n';
        if (!faults_.empty()) {
            std::cout << upward_ << " include(s) up the layers, " << cycles_ << " cycle(s) between folders\n";
            return 1;
        }
        std::cout << "includes: " << files_.size() << " files in " << Units().size()
                  << " folders, no cycle between folders, nothing up the layers\n";
        return 0;
    }

private:
    void Scan() {
        for (const char* top : {"src", "apps"}) {
            if (!fs::exists(root_ / top)) continue;
            for (const auto& entry : fs::recursive_directory_iterator(root_ / top)) {
                const std::string ext = entry.path().extension().string();
                if (!entry.is_regular_file() || (ext != ".h" && ext != ".hpp" && ext != ".cpp")) continue;
                const std::string rel = fs::relative(entry.path(), root_).generic_string();
                const auto unit = UnitOf(rel);
                if (!unit) continue;
                files_[rel] = {unit->first, unit->second, {}};
            }
        }
        static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
        for (auto& [path, file] : files_) {
            std::ifstream in(root_ / path);
            std::string text;
            int line = 0;
            while (std::getline(in, text)) {
                ++line;
                std::smatch m;
                if (!std::regex_search(text, m, directive)) continue;
                Include inc{line, m[2].str(), std::nullopt};
                if (m[1].str() == "\"") inc.to = Resolve(path, inc.spelled);
                file.includes.push_back(std::move(inc));
            }
        }
    }

    // Where the compiler finds a quoted include: beside the includer, then under src/, then in the folders
    // of apps/ (each program's library exports its own folder).
    std::optional<std::string> Resolve(const std::string& from, const std::string& spelled) const {
        std::vector<fs::path> candidates = {fs::path(from).parent_path() / spelled, fs::path("src") / spelled};
        if (fs::exists(root_ / "apps"))
            for (const auto& app : fs::directory_iterator(root_ / "apps"))
                if (app.is_directory()) candidates.push_back(fs::path("apps") / app.path().filename() / spelled);
        for (const auto& c : candidates) {
            const std::string rel = c.lexically_normal().generic_string();
            if (files_.count(rel)) return rel;
        }
        return std::nullopt;
    }

    std::set<std::string> Units() const {
        std::set<std::string> units;
        for (const auto& [path, file] : files_) units.insert(file.unit);
        return units;
    }

    static std::string Where(const std::string& path, const Include& inc) {
        return path + ":" + std::to_string(inc.line) + ": ";
    }

    void CheckLayers() {
        for (const auto& [path, file] : files_) {
            for (const auto& inc : file.includes) {
                if (inc.to) {
                    const SourceFile& target = files_.at(*inc.to);
                    if (target.layer > file.layer && ++upward_)
                        faults_.push_back(Where(path, inc) + "includes \"" + inc.spelled +
                                          "\": " + LayerName(file.layer) + " code includes " + LayerName(target.layer) +
                                          " code, up the layers (apps -> game -> platform -> libraries)");
                }
                // A game header's own includes are checked where they stand.
                if (file.layer != Layer::Game || (inc.to && files_.at(*inc.to).layer == Layer::Game)) continue;
                if (auto reached = ReachedLibrary(inc); reached && ++upward_)
                    faults_.push_back(Where(path, inc) + "includes \"" + inc.spelled + "\": game code reaches " +
                                      *reached + "; it sees only platform headers");
            }
        }
    }

    // The forbidden library an include reaches, directly or through the tree's headers, with the way there.
    std::optional<std::string> ReachedLibrary(const Include& inc) {
        if (!inc.to) {
            for (const auto& lib : ForbiddenInGame())
                if (std::regex_search(inc.spelled, lib.header)) return std::string(lib.name) + " (" + inc.spelled + ")";
            return std::nullopt;
        }
        return ReachedLibrary(*inc.to);
    }
    std::optional<std::string> ReachedLibrary(const std::string& header) {
        if (auto it = reached_.find(header); it != reached_.end()) return it->second;
        reached_[header] = std::nullopt;  // a header that includes itself through others reaches nothing more
        std::optional<std::string> found;
        for (const auto& inc : files_.at(header).includes) {
            if (inc.to && files_.at(*inc.to).layer == Layer::Game) continue;  // a fault of its own, reported there
            if (auto r = ReachedLibrary(inc)) {
                found = *r + " through " + header;
                break;
            }
        }
        return reached_[header] = found;
    }

    // Tarjan's strongly connected components over the folders; each component of more than one folder is a
    // cycle, shown as a walk through it with the include that makes each step.
    void CheckCycles() {
        Edges edges;
        for (const auto& [path, file] : files_) {
            for (const auto& inc : file.includes) {
                if (!inc.to) continue;
                const SourceFile& target = files_.at(*inc.to);
                if (target.unit == file.unit || target.layer == Layer::Apps || file.layer == Layer::Apps) continue;
                Edge& e = edges[file.unit][target.unit];
                if (e.count++ == 0) e.first = Where(path, inc) + "includes \"" + inc.spelled + "\"";
            }
        }
        std::map<std::string, int> index, low;
        std::vector<std::string> stack;
        std::set<std::string> onStack;
        int next = 0;
        std::function<void(const std::string&)> visit = [&](const std::string& u) {
            index[u] = low[u] = next++;
            stack.push_back(u);
            onStack.insert(u);
            for (const auto& [v, e] : edges[u]) {
                if (!index.count(v)) {
                    visit(v);
                    low[u] = std::min(low[u], low[v]);
                } else if (onStack.count(v)) {
                    low[u] = std::min(low[u], index[v]);
                }
            }
            if (low[u] != index[u]) return;
            std::set<std::string> component;
            std::string w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack.erase(w);
                component.insert(w);
            } while (w != u);
            if (component.size() > 1) ReportCycle(component, edges);
        };
        for (const auto& unit : Units())
            if (!index.count(unit)) visit(unit);
    }

    // One cycle through the component (the shortest way back to its first folder, by breadth-first search),
    // then every include between two of its folders: all of them keep the folders in a circle.
    void ReportCycle(const std::set<std::string>& component, Edges& edges) {
        const std::string start = *component.begin();
        std::map<std::string, std::string> cameFrom;
        std::vector<std::string> frontier = {start};
        bool closed = false;
        std::string last;
        while (!frontier.empty() && !closed) {
            std::vector<std::string> nextFrontier;
            for (const auto& u : frontier) {
                for (const auto& [v, e] : edges[u]) {
                    if (!component.count(v)) continue;
                    if (v == start) {
                        last = u;
                        closed = true;
                        break;
                    }
                    if (cameFrom.count(v)) continue;
                    cameFrom[v] = u;
                    nextFrontier.push_back(v);
                }
                if (closed) break;
            }
            frontier = std::move(nextFrontier);
        }
        std::vector<std::string> walk = {start};
        for (std::string u = last; u != start; u = cameFrom[u]) walk.insert(walk.begin() + 1, u);
        walk.push_back(start);
        std::string names;
        for (size_t i = 0; i < walk.size(); ++i) names += (i ? " -> " : "") + walk[i];
        ++cycles_;
        faults_.push_back("include cycle between folders: " + names);
        for (const auto& u : component) {
            for (const auto& [v, e] : edges[u]) {
                if (!component.count(v)) continue;
                const std::string more = e.count > 1 ? ", and " + std::to_string(e.count - 1) + " more" : "";
                faults_.push_back("  " + e.first + " (" + u + " -> " + v + more + ")");
            }
        }
    }

    fs::path root_;
    std::map<std::string, SourceFile> files_;  // by path relative to the root, in a stable order
    std::map<std::string, std::optional<std::string>> reached_;
    std::vector<std::string> faults_;
    int upward_ = 0;
    int cycles_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: torvane_include_check SOURCE_ROOT\n";
        return 2;
    }
    if (!fs::is_directory(fs::path(argv[1]) / "src")) {
        std::cerr << "torvane_include_check: " << argv[1] << " has no src folder\n";
        return 2;
    }
    return Checker(argv[1]).Run();
}
