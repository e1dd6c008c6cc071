// libFuzzer target for the content loader: one content file replaced by the input, then the whole folder loaded
// and checked as a program starts. The input is the file's content path on its first line ("scenes/Match.json"),
// then the file's text. Loading must end in a result or a ContentError; anything else is a crash.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/content/ContentError.h"
#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;

// A private copy of the built-in content, so the inputs never touch the real files.
struct Folder {
    fs::path dir;
    std::unordered_map<std::string, std::string> originals;  // every JSON file's text by content path
};

Folder& TheFolder() {
    static Folder folder = [] {
        Folder f;
        // TORVANE_FUZZ_SCRATCH (set by the tests) keeps the copies in the build tree; one per process, since
        // parallel jobs each load their own.
        const char* scratch = std::getenv("TORVANE_FUZZ_SCRATCH");
        f.dir = (scratch && *scratch ? fs::path(scratch) : fs::temp_directory_path()) /
                ("torvane-fuzz-content-" + std::to_string(::getpid()));
        fs::remove_all(f.dir);
        fs::copy(TORVANE_CONTENT_DIR, f.dir, fs::copy_options::recursive);
        for (const auto& entry : fs::recursive_directory_iterator(f.dir)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            f.originals[fs::relative(entry.path(), f.dir).generic_string()] = text.str();
        }
        return f;
    }();
    return folder;
}

// JSON-aware mutation: byte flips rarely turn an object into a number or a count into 1e400, which is where
// loaders break, so most mutations parse the file, replace one value, drop a key or an element, and write it
// back. Raw tokens go in through a marker, since some (1e400) cannot be held by a JSON value.
constexpr const char* kTokens[] = {"1e400",
                                   "-1e400",
                                   "1e308",
                                   "-1e39",
                                   "1.5",
                                   "4294967296",
                                   "-2147483649",
                                   "18446744073709551615",
                                   "184467440737095516150",
                                   "2147483647",
                                   "-2147483648",
                                   "-1",
                                   "0",
                                   "null",
                                   "true",
                                   "\"\"",
                                   "[]",
                                   "{}",
                                   "[0, 9]",
                                   "[3, 1]",
                                   "\"scenes/None.json\"",
                                   "\"None\"",
                                   "[1e308, 0, 0]"};
constexpr const char* kMarker = "@@fuzz@@";

void Collect(nlohmann::ordered_json& j, std::vector<nlohmann::ordered_json*>& out) {
    out.push_back(&j);
    if (j.is_structured())
        for (auto& child : j) Collect(child, out);
}

std::optional<std::string> MutateJson(const std::string& text, std::minstd_rand& rng) {
    auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    std::vector<nlohmann::ordered_json*> nodes;
    Collect(json, nodes);
    nlohmann::ordered_json& target = *nodes[rng() % nodes.size()];
    std::string token;
    switch (rng() % 4) {
        case 0:  // drop a key or an element
            if (target.is_object() && !target.empty()) {
                auto it = target.begin();
                std::advance(it, static_cast<long>(rng() % target.size()));
                target.erase(it);
                break;
            }
            if (target.is_array() && !target.empty()) {
                target.erase(target.begin() + static_cast<long>(rng() % target.size()));
                break;
            }
            [[fallthrough]];
        case 1:  // another value of the same file in its place (a name where a path goes, a list for a number)
            if (&target != &json) {
                target = *nodes[rng() % nodes.size()];
                break;
            }
            [[fallthrough]];
        default:  // a value that loaders must refuse or survive
            token = kTokens[rng() % std::size(kTokens)];
            target = kMarker;
    }
    std::string out = json.dump(1);
    if (!token.empty()) {
        const std::string quoted = std::string("\"") + kMarker + "\"";
        if (const size_t at = out.find(quoted); at != std::string::npos) out.replace(at, quoted.size(), token);
    }
    return out;
}

void Write(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::ClearSinks();  // the engine's log lines would only slow the run down
    TheFolder();
    // Registered after the folder exists, so it runs before the folder's own destructor.
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(TheFolder().dir, ignored);
    });
    return 0;
}

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::minstd_rand rng(seed);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    if (newline != std::string::npos && rng() % 4 != 0) {
        if (auto body = MutateJson(input.substr(newline + 1), rng)) {
            const std::string out = input.substr(0, newline + 1) + *body;
            if (out.size() <= maxSize) {
                std::copy(out.begin(), out.end(), data);
                return out.size();
            }
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    if (newline == std::string::npos) return 0;
    Folder& folder = TheFolder();
    const auto original = folder.originals.find(input.substr(0, newline));
    if (original == folder.originals.end()) return -1;  // names no content file: not worth keeping
    const fs::path file = folder.dir / original->first;
    Write(file, input.substr(newline + 1));
    try {
        platform::AppOptions options;
        options.contentDir = folder.dir;
        options.registerTypes = Torvane::RegisterGameTypes;
        options.registerAssetLoaders = Torvane::RegisterGameAssetLoaders;
        platform::App app(options);
        app.Boot({}, 3);  // the start-up scene's first frames run on what the checks let through
    } catch (const platform::ContentError&) {
        // a named content error is the expected way to refuse a broken file
    }
    Write(file, original->second);
    return 0;
}
