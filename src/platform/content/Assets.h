// The asset database: loads content files by path relative to the content folder, once, and keeps them for the
// life of the app. Data assets loaded from it are shared: every reference sees the same instance.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/LateContent.h"

namespace platform {

class World;

// Reads a whole file of at most `limit` bytes. Only a regular file is read (a symbolic link is followed to one):
// a FIFO, a device, a folder or a larger file is refused without waiting on it or reading past the limit.
// False with the reason ("is a FIFO, not a regular file") in `error`.
bool ReadBoundedFile(const std::filesystem::path& file, std::uintmax_t limit, std::vector<std::uint8_t>& out,
                     std::string& error);

class AssetDatabase {
public:
    explicit AssetDatabase(std::filesystem::path contentDir);
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;
    ~AssetDatabase();

    static AssetDatabase& Current();  // the app's database; throws std::logic_error when there is none
    static AssetDatabase* CurrentOrNull();

    const std::filesystem::path& contentDir() const { return contentDir_; }
    LateContent& late() { return late_; }  // the files still on their way (a browser's page), if any
    // Something is in the folder at the path (it may still not be readable), or a late file is on its way.
    bool Exists(const std::string& path) const;
    // The bytes of a content file of at most `limit` bytes; a ContentError naming the file otherwise.
    std::vector<std::uint8_t> ReadFile(const std::string& path, std::uintmax_t limit);
    // Parses a JSON file; a syntax error, or a file past ContentLimits, is a ContentError naming the file and the
    // line or the JSON path.
    const nlohmann::ordered_json& Json(const std::string& path);

    // The check a file gets when the content names it (a ContentFile field): a ContentError naming the file when
    // it fails. Without a check set, the file must be a regular file within ContentLimits::kMediaFileBytes; the
    // engine sets one that decodes the media it knows (RegisterMediaChecks).
    using FileCheck = std::function<void(AssetDatabase&, const std::string& path)>;
    void SetFileCheck(FileCheck check) { fileCheck_ = std::move(check); }
    void CheckFile(const std::string& path);

    // Checks that ValidateContent runs on every scene and template once it is built (without any hook run): they
    // see the built objects and throw ContentError for what the hierarchy gets wrong as a whole (a model's joint
    // that no bone below it has). Then the content checks run once, on everything (a start-up scene that never
    // reaches the match).
    struct Built {
        const std::string& file;  // the scene or template file
        bool scene;               // a scene of the build list, not a template
        World& world;             // holds what the file built, and nothing else
    };
    using BuildCheck = std::function<void(const Built&)>;
    using ContentCheck = std::function<void(AssetDatabase&)>;
    void AddBuildCheck(BuildCheck check) { buildChecks_.push_back(std::move(check)); }
    void AddContentCheck(ContentCheck check) { contentChecks_.push_back(std::move(check)); }
    const std::vector<BuildCheck>& buildChecks() const { return buildChecks_; }
    const std::vector<ContentCheck>& contentChecks() const { return contentChecks_; }

    // Registers how assets of type T are made from a file; the loader throws ContentError on bad content.
    template <class T>
    using Loader = std::function<std::shared_ptr<T>(AssetDatabase&, const std::string& path)>;
    template <class T>
    void RegisterLoader(Loader<T> loader) {
        loaders_[typeid(T)] = [loader](AssetDatabase& db, const std::string& path) -> std::shared_ptr<void> {
            return loader(db, path);
        };
    }
    // The asset of type T at path, loaded on first use. Throws ContentError when the file is missing or bad.
    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        const Key key{typeid(T), path};
        if (auto it = cache_.find(key); it != cache_.end()) return std::static_pointer_cast<T>(it->second);
        auto loader = loaders_.find(typeid(T));
        if (loader == loaders_.end()) throw ContentError(path, "", "no loader is registered for this kind of asset");
        auto asset = loader->second(*this, path);
        cache_[key] = asset;
        return std::static_pointer_cast<T>(asset);
    }

private:
    struct Key {
        std::type_index type;
        std::string path;
        bool operator==(const Key& o) const { return type == o.type && path == o.path; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return k.type.hash_code() ^ std::hash<std::string>()(k.path); }
    };
    std::filesystem::path contentDir_;
    LateContent late_;
    std::unordered_map<std::string, std::unique_ptr<const nlohmann::ordered_json>> json_;  // parsed files
    std::unordered_map<std::type_index, std::function<std::shared_ptr<void>(AssetDatabase&, const std::string&)>>
        loaders_;
    std::unordered_map<Key, std::shared_ptr<void>, KeyHash> cache_;
    std::vector<BuildCheck> buildChecks_;
    std::vector<ContentCheck> contentChecks_;
    FileCheck fileCheck_;
};

// A reference to an asset, authored as its path. Empty when the content leaves it unset.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::string path, std::shared_ptr<T> asset) : path_(std::move(path)), asset_(std::move(asset)) {}
    T* get() const { return asset_.get(); }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    explicit operator bool() const { return static_cast<bool>(asset_); }
    const std::string& path() const { return path_; }
    const std::shared_ptr<T>& shared() const { return asset_; }

private:
    T& Checked() const {
        if (!asset_) throw std::runtime_error("an asset reference was never set");
        return *asset_;
    }
    std::string path_;
    std::shared_ptr<T> asset_;
};

}  // namespace platform
