// The player's save: a small key-value store of int32, bool and enumeration values on one SQLite file.
// Every save is committed before it returns; a damaged file is set aside, never overwritten.
#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

// Names a C++ enumeration in the save. The game specialises it once per saved enum:
//   template <> struct platform::EnumName<UnlockType> { static constexpr const char* value = "UnlockType"; };
template <class E>
struct EnumName;

// An enumeration that has an EnumName and fits in the int32 value column.
template <class E>
concept SaveableEnum = std::is_enum_v<E> && sizeof(E) <= sizeof(std::int32_t) && requires {
    { EnumName<E>::value } -> std::convertible_to<const char*>;
};

// One stored value as the designers' tools and the simulator list it.
struct SaveEntry {
    std::string key;
    std::string type;        // "int", "bool" or the enumeration's type name
    std::int32_t value = 0;  // bools are 0 or 1, enumerations their integer value

    bool operator==(const SaveEntry&) const = default;
};

// Not thread-safe: one thread owns and uses a store. Keys are any bytes, compared exactly.
// A key holds one typed value; saving a key under another type replaces both type and value. Asking for a key
// under a type other than the stored one logs one line and reads as absent.
// File stores run in WAL mode with synchronous=FULL: a save that returned true survives a power cut.
// A file store holds its file exclusively while it lives; a second store opened on the same file, in this
// process or another, logs a line and plays in memory.
class SaveStore {
public:
    // Opens or creates the store at path, creating missing parent folders. Never fails: a damaged file is
    // renamed aside (path.damaged-YYYYMMDD-HHMMSS) and a fresh store made in its place; a location that cannot
    // be used gives an in-memory store (IsPersistent() false). Either case logs one line.
    [[nodiscard]] static SaveStore Open(const std::filesystem::path& path);
    [[nodiscard]] static SaveStore OpenInMemory();  // empty, forgotten when destroyed
    // TORVANE_SAVE if set, else $XDG_DATA_HOME/torvane/save.db, else $HOME/.local/share/torvane/save.db,
    // else save.db in the working folder.
    static std::filesystem::path DefaultPath();

    SaveStore(SaveStore&&) noexcept;
    SaveStore& operator=(SaveStore&&) noexcept;  // a moved-from store may only be destroyed or assigned to
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;
    ~SaveStore();

    bool IsPersistent() const;                  // false for in-memory stores, including the fallback
    const std::filesystem::path& Path() const;  // the file in use; empty when in memory

    bool HasKey(std::string_view key) const;  // stored under any type; never logs
    bool HasInt(std::string_view key) const;
    bool HasBool(std::string_view key) const;
    bool HasEnum(std::string_view key, std::string_view typeName) const;

    std::optional<std::int32_t> LoadInt(std::string_view key) const;
    std::optional<bool> LoadBool(std::string_view key) const;
    std::optional<std::int32_t> LoadEnum(std::string_view key, std::string_view typeName) const;

    // Each returns true once the value is committed; false (with a log line) when the write failed.
    bool SaveInt(std::string_view key, std::int32_t value);
    bool SaveBool(std::string_view key, bool value);
    bool SaveEnum(std::string_view key, std::string_view typeName, std::int32_t value);  // typeName not empty

    // The value is not checked against E's enumerators: the caller validates what it reads.
    template <SaveableEnum E>
    bool HasEnum(std::string_view key) const {
        return HasEnum(key, EnumName<E>::value);
    }
    template <SaveableEnum E>
    std::optional<E> LoadEnum(std::string_view key) const {
        const auto value = LoadEnum(key, EnumName<E>::value);
        if (!value) return std::nullopt;
        return static_cast<E>(static_cast<std::underlying_type_t<E>>(*value));
    }
    template <SaveableEnum E>
    bool SaveEnum(std::string_view key, E value) {
        return SaveEnum(key, EnumName<E>::value, static_cast<std::int32_t>(value));
    }

    std::vector<SaveEntry> Entries() const;  // every entry, in byte order of key

    // Writes committed since the store was opened: a host that copies the file elsewhere after each change
    // (a browser's IndexedDB) compares it between frames.
    std::uint64_t Commits() const;

private:
    struct Impl;
    explicit SaveStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
