// File access and JSON parsing for the asset database.
#include "platform/content/Assets.h"

#include <fstream>
#include <sstream>

#include "platform/core/CurrentStack.h"

namespace platform {
AssetDatabase::AssetDatabase(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {
    CurrentStack<AssetDatabase>::Push(this);
}

AssetDatabase::~AssetDatabase() { CurrentStack<AssetDatabase>::Remove(this); }

AssetDatabase& AssetDatabase::Current() {
    AssetDatabase* db = CurrentStack<AssetDatabase>::Top();
    if (!db) throw std::logic_error("no asset database exists");
    return *db;
}

AssetDatabase* AssetDatabase::CurrentOrNull() { return CurrentStack<AssetDatabase>::Top(); }

bool AssetDatabase::Exists(const std::string& path) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(contentDir_ / path, ec);
}

const nlohmann::ordered_json& AssetDatabase::Json(const std::string& path) {
    if (auto it = json_.find(path); it != json_.end()) return it->second;
    std::ifstream in(contentDir_ / path, std::ios::binary);
    if (!in) throw ContentError(path, "", "the file does not exist or cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    try {
        return json_[path] = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::ordered_json::parse_error& e) {
        json_.erase(path);
        const size_t at = std::min<size_t>(e.byte, text.size());
        const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at ? at - 1 : 0), '\n'));
        throw ContentError(path, "", "line " + std::to_string(line) + ": not valid JSON (" + e.what() + ")");
    }
}

}  // namespace platform
