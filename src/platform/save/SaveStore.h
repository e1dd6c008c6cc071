// The player's save: a small key-value store of int32, bool and enumeration values on one SQLite file.
// Every save is committed before it returns, or with the others of its transaction when the transaction's scope
// ends; a damaged file is set aside, never overwritten.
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

// A durable copy of a store's entries kept outside its file, for a host that copies files to lasting storage only
// now and then (a browser's IndexedDB). Each commit goes to it at once with its sequence number; the file records
// the number of the last commit it holds, so that on opening, whichever of the two is newer wins.
struct MirroredEntry {
    SaveEntry entry;
    std::uint64_t seq = 0;  // the commit that last wrote it
};
class SaveMirror {
public:
    virtual ~SaveMirror() = default;
    virtual std::vector<MirroredEntry> Load() = 0;  // what it holds, as the store opens
    // One commit, after it is committed to the file: the entries it wrote (the last value of each key).
    virtual void Write(std::uint64_t seq, const std::vector<SaveEntry>& changed) = 0;
    // Everything the file holds as of commit seq, replacing all the mirror held (the file was the newer).
    virtual void Reset(std::uint64_t seq, const std::vector<SaveEntry>& all) = 0;
};

// Not thread-safe: one thread owns and uses a store. Keys are any bytes, compared exactly.
// A key holds one typed value; saving a key under another type replaces both type and value. A stored value that
// cannot be read as the type asked for (another type, or, in an older store whose table is not STRICT, text, a
// fraction or bytes in the value column) reads as absent with one log line naming the key and the value, once
// for the life of the store; HasKey still sees it, so that the caller can keep its own value without writing over
// what the player's file holds.
// File stores run in WAL mode with synchronous=FULL: a save that returned true survives a power cut.
// A file store holds its file exclusively while it lives; a second store opened on the same file, in this
// process or another, logs a line and plays in memory.
class SaveStore {
public:
    // Opens or creates the store at path, creating missing parent folders. Never fails: a damaged file is
    // renamed aside (path.damaged-YYYYMMDD-HHMMSS) and a fresh store made in its place; a location that cannot
    // be used gives an in-memory store (IsPersistent() false). Either case logs one line.
    // A mirror, when given, is brought up to date with the file, or the file with it, before Open returns. In a
    // browser whose page keeps one (BrowserMirror.h), a store without one given is mirrored there.
    [[nodiscard]] static SaveStore Open(const std::filesystem::path& path, std::unique_ptr<SaveMirror> mirror = {});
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

    std::vector<SaveEntry> Entries() const;  // every readable entry, in byte order of key

    // Commits since the store was opened (a transaction counts once).
    std::uint64_t Commits() const;

    // A transaction: the saves made while the outermost scope lives commit together when it ends, or none of
    // them does (an exception leaving the scope, or a save inside that failed, rolls them all back). Reads inside
    // see its saves. Scopes nest; an inner one joins the outer.
    class Transaction {
    public:
        explicit Transaction(SaveStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // Commits now rather than at the end of the scope; true once committed (an inner scope: joined).
        bool Commit();

    private:
        SaveStore* store_;
        int exceptions_;
        bool done_ = false;
    };

private:
    struct Impl;
    explicit SaveStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The name a damaged file beside the save is set aside under: path.damaged-YYYYMMDD-HHMMSS, then -2, -3 ...
// while that name is taken by a file or one of its journal companions; empty when no free name is found.
std::filesystem::path DamagedName(const std::filesystem::path& path);

}  // namespace platform
