// File access and JSON parsing for the asset database.
#include "platform/content/Assets.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/CurrentStack.h"

namespace platform {
namespace {

// Reads the text without building anything and returns the byte at which the parser gave up (0 if it did not).
size_t FailingByte(const std::string& text) {
    struct Finder : nlohmann::json_sax<nlohmann::ordered_json> {
        size_t byte = 0;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return true; }
        bool key(string_t&) override { return true; }
        bool end_object() override { return true; }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
            byte = position;
            return false;
        }
    } finder;
    nlohmann::ordered_json::sax_parse(text, &finder);
    return finder.byte;
}

}  // namespace

AssetDatabase::AssetDatabase(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {
    late_.Read(contentDir_);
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
    // A late file is part of the content already: it is on its way, and checked when it arrives.
    return std::filesystem::is_regular_file(contentDir_ / path, ec) || late_.Pending(path);
}

const nlohmann::ordered_json& AssetDatabase::Json(const std::string& path) {
    if (auto it = json_.find(path); it != json_.end()) return *it->second;
    std::ifstream in(contentDir_ / path, std::ios::binary);
    if (!in) throw ContentError(path, "", "the file does not exist or cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    try {
        return *(json_[path] = std::make_unique<const nlohmann::ordered_json>(nlohmann::ordered_json::parse(text)));
    } catch (const nlohmann::ordered_json::exception& e) {
        // A syntax error knows its byte; a number out of range (1e400) does not, so a second pass finds it.
        json_.erase(path);
        const auto* syntax = dynamic_cast<const nlohmann::ordered_json::parse_error*>(&e);
        const size_t at = std::min<size_t>(syntax ? syntax->byte : FailingByte(text), text.size());
        const size_t line =
            1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at ? at - 1 : 0), '\n'));
        throw ContentError(path, "", "line " + std::to_string(line) + ": not valid JSON (" + e.what() + ")");
    }
}

}  // namespace platform
