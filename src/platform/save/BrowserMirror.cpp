// The browser's side of the save mirror: the entries cross to the page's script as JSON, keys as hex (a key
// may be any bytes, and a JavaScript string is not).
#include "platform/save/BrowserMirror.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Log.h"

// The page's script, apps/torvane/web/save-mirror.js; absent where the page has no IndexedDB.
EM_JS(int, torvane_mirror_available, (),
      { return Module["torvaneSaveMirror"] && Module["torvaneSaveMirror"].available() ? 1 : 0; });
// The held entries of a path as JSON: first its length in bytes, then the text into a buffer of that size + 1.
EM_JS(int, torvane_mirror_load_size, (const char* path),
      { return lengthBytesUTF8(Module["torvaneSaveMirror"].load(UTF8ToString(path))); });
EM_JS(void, torvane_mirror_load, (const char* path, char* buffer, int size),
      { stringToUTF8(Module["torvaneSaveMirror"].load(UTF8ToString(path)), buffer, size); });
EM_JS(void, torvane_mirror_write, (const char* path, double seq, const char* entries, int reset),
      { Module["torvaneSaveMirror"].write(UTF8ToString(path), seq, UTF8ToString(entries), reset != 0); });

namespace platform {
namespace {

std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string Unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string EntriesJson(const std::vector<SaveEntry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const SaveEntry& e : entries) list.push_back({Hex(e.key), e.type, e.value});
    return list.dump();
}

class IndexedDbMirror : public SaveMirror {
public:
    explicit IndexedDbMirror(std::string path) : path_(std::move(path)) {}

    std::vector<MirroredEntry> Load() override {
        std::string text(static_cast<size_t>(torvane_mirror_load_size(path_.c_str())) + 1, '\0');
        torvane_mirror_load(path_.c_str(), text.data(), static_cast<int>(text.size()));
        text.pop_back();
        std::vector<MirroredEntry> entries;
        try {
            for (const auto& r : nlohmann::json::parse(text))
                entries.push_back({{Unhex(r.at("key")), r.at("type"), r.at("value")}, r.at("seq")});
        } catch (const std::exception& e) {
            Log::Error(std::string("save: the copy in IndexedDB cannot be read (") + e.what() +
                       "); the file alone counts");
            entries.clear();
        }
        return entries;
    }
    void Write(std::uint64_t seq, const std::vector<SaveEntry>& changed) override {
        torvane_mirror_write(path_.c_str(), static_cast<double>(seq), EntriesJson(changed).c_str(), 0);
    }
    void Reset(std::uint64_t seq, const std::vector<SaveEntry>& all) override {
        torvane_mirror_write(path_.c_str(), static_cast<double>(seq), EntriesJson(all).c_str(), 1);
    }

private:
    std::string path_;
};

}  // namespace

std::unique_ptr<SaveMirror> BrowserSaveMirror(const std::filesystem::path& file) {
    if (!torvane_mirror_available()) return nullptr;
    return std::make_unique<IndexedDbMirror>(file.string());
}

}  // namespace platform

#else

namespace platform {

std::unique_ptr<SaveMirror> BrowserSaveMirror(const std::filesystem::path&) { return nullptr; }

}  // namespace platform

#endif
