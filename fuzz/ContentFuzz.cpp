// libFuzzer target for the content loader: one content file replaced by the input, then the whole folder loaded
// and checked as a program starts. The input is the file's content path on its first line ("scenes/Match.json"),
// then the file's text. Loading must end in a result or a ContentError; anything else is a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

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
