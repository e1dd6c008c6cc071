// The save store on SQLite: one STRICT table (key, type, value), WAL journal, exclusive locking, one cached
// statement per operation, transactions that nest by depth, and an optional mirror that gets every commit.
//
// Durability: synchronous=FULL. In WAL mode FULL syncs the log on every commit, so a save that returned survives
// a power cut; NORMAL only survives an app crash. Measured on the development machine (ext4 on a virtual disk),
// a committed upsert had a median of about 140 us with FULL (BM_SaveStoreWriteCommitted agrees) and 15 us with
// NORMAL; FULL is well inside the 300 us write budget, so we keep the stronger guarantee.
#include "platform/save/SaveStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"
#include "platform/save/BrowserMirror.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kIntType = "int";
constexpr std::string_view kBoolType = "bool";

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS entries ("
    " key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value INTEGER NOT NULL"
    ") STRICT, WITHOUT ROWID";
constexpr const char* kFindSql = "SELECT type, value FROM entries WHERE key = ?1";
constexpr const char* kUpsertSql =
    "INSERT INTO entries (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kAllSql = "SELECT key, type, value FROM entries ORDER BY key";
// The mirror's sequence number of the last commit the file holds (one row), kept only in mirrored stores.
constexpr const char* kCreateMirrorTable =
    "CREATE TABLE IF NOT EXISTS mirror (seq INTEGER NOT NULL) STRICT;"
    " INSERT INTO mirror (seq) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM mirror)";
constexpr const char* kMirrorSeqSql = "SELECT seq FROM mirror";
constexpr const char* kSetMirrorSeqSql = "UPDATE mirror SET seq = ?1";

// Keys are arbitrary bytes; a log line must stay one readable line whatever they hold.
std::string Quote(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\'' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

// Resets a cached statement on every exit path so it never holds a read transaction open.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~ResetOnExit() { sqlite3_reset(stmt_); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* stmt_;
};

// What SQLite answers about a file it can open but not use as a database: anything but a fault of the place it
// lies in (permissions, the disk, a lock, memory). "unsupported file format" (a header byte out of its range)
// comes as a plain SQLITE_ERROR, so the list is of what is not damage.
bool IsDamageCode(int rc) {
    switch (rc & 0xff) {
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_AUTH:
            return false;
        default:
            return true;
    }
}

// A value column's content as a log line shows it, with what kind it is.
std::string DescribeValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_column_int64(stmt, column));
        case SQLITE_FLOAT:
            return std::to_string(sqlite3_column_double(stmt, column)) + " (a fraction)";
        case SQLITE_TEXT:
            return Quote(ColumnText(stmt, column)) + " (text)";
        case SQLITE_BLOB:
            return std::to_string(sqlite3_column_bytes(stmt, column)) + " bytes (a blob)";
        default:
            return "nothing (null)";
    }
}

enum class OpenFault { None, Damaged, Unusable };

bool AnyExists(const fs::path& base) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (fs::exists(fs::path(base.string() + suffix), ec) || ec) return true;
    return false;
}

// Moves the file and its journal companions to a name no file has yet. A companion left behind would be
// replayed into the fresh store, so any failed move is a failure of the whole.
bool SetAside(const fs::path& file, fs::path& aside, std::string& why) {
    aside = DamagedName(file);
    if (aside.empty()) {
        why = "no free name beside it";
        return false;
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const fs::path from = file.string() + suffix;
        std::error_code ec;
        if (*suffix && !fs::exists(from, ec)) continue;
        fs::rename(from, fs::path(aside.string() + suffix), ec);
        if (ec) {
            why = "cannot rename " + from.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// Runs sql that may return rows; the first column of the first row lands in firstRow.
int Query(sqlite3* db, const char* sql, std::string* firstRow = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return sqlite3_extended_errcode(db);
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstRow) *firstRow = std::string(ColumnText(stmt, 0));
        first = false;
    }
    if (rc != SQLITE_DONE) rc = sqlite3_extended_errcode(db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

OpenFault FaultOf(sqlite3* db, int rc, std::string& why) {
    why = sqlite3_errmsg(db);
    return IsDamageCode(rc) ? OpenFault::Damaged : OpenFault::Unusable;
}

// Proves db is a save we can read by reading every page; writes nothing.
OpenFault Verify(sqlite3* db, std::string& why) {
    int rc;
    std::string objects;
    if ((rc = Query(db, "SELECT count(*) FROM sqlite_schema", &objects)) != SQLITE_OK) return FaultOf(db, rc, why);
    std::string check;
    if ((rc = Query(db, "PRAGMA quick_check", &check)) != SQLITE_OK) return FaultOf(db, rc, why);
    if (check != "ok") {
        why = "integrity check failed: " + check;
        return OpenFault::Damaged;
    }
    std::string saveTables;
    if ((rc = Query(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'entries'", &saveTables)) !=
        SQLITE_OK)
        return FaultOf(db, rc, why);
    // Someone else's database at our path is set aside rather than written into.
    if (objects != "0" && saveTables == "0") {
        why = "it is an SQLite database without a save table";
        return OpenFault::Damaged;
    }
    if (saveTables != "0") {
        // A table named entries that our statements cannot use is not one we wrote. Preparing writes nothing.
        for (const char* sql : {kUpsertSql, kAllSql}) {
            sqlite3_stmt* stmt = nullptr;
            rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            sqlite3_finalize(stmt);
            if (rc != SQLITE_OK) {
                const OpenFault fault = FaultOf(db, rc, why);
                why = "its save table has another shape: " + why;
                return (rc & 0xff) == SQLITE_ERROR ? OpenFault::Damaged : fault;
            }
        }
    }
    return OpenFault::None;
}

// SQLite takes a one-byte file for an empty database and would write over it, so the magic string of a
// non-empty file is checked before SQLite sees it. A file we cannot read is left to SQLite to judge.
bool LacksDatabaseHeader(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) == 0 || ec) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    static constexpr char kMagic[] = "SQLite format 3";  // sixteen bytes with its terminator
    char head[sizeof kMagic] = {};
    in.read(head, sizeof head);
    return in.gcount() != sizeof head || std::memcmp(head, kMagic, sizeof head) != 0;
}

}  // namespace

struct SaveStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* all = nullptr;
    fs::path path;  // empty in memory
    std::uint64_t commits = 0;
    // The open transaction: its depth, whether a save in it failed, and what it wrote (for the mirror).
    int depth = 0;
    bool failed = false;
    std::vector<SaveEntry> written;
    std::unique_ptr<SaveMirror> mirror;
    std::uint64_t seq = 0;                   // the mirror's number of the last commit
    mutable std::set<std::string> reported;  // unreadable entries already logged

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { Close(); }

    void Close() {
        sqlite3_finalize(find);
        sqlite3_finalize(upsert);
        sqlite3_finalize(all);
        sqlite3_close(db);
        find = upsert = all = nullptr;
        db = nullptr;
    }

    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    int PrepareStatements() {
        const std::pair<const char*, sqlite3_stmt**> statements[] = {
            {kFindSql, &find}, {kUpsertSql, &upsert}, {kAllSql, &all}};
        for (const auto& [sql, stmt] : statements) {
            if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK)
                return sqlite3_extended_errcode(db);
        }
        return SQLITE_OK;
    }

    // Opens path as a save, proving an existing file readable before anything is written to it.
    OpenFault OpenFile(const fs::path& file, std::string& why) {
        path = file;
        if (LacksDatabaseHeader(file)) {
            why = "file is not a database";
            return OpenFault::Damaged;
        }
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            why = Error();
            return OpenFault::Unusable;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 100);
        if (sqlite3_db_readonly(db, "main") == 1) {
            why = "the file is read-only";
            return OpenFault::Unusable;
        }
        // Exclusive before the first read: the WAL index then lives in our heap and no statement pays for file
        // locks (four fcntl calls a read otherwise, most of the read budget). The lock is taken at open and held,
        // so a second store on this file is refused there instead of failing its first save later.
        if ((rc = Query(db, "PRAGMA locking_mode = EXCLUSIVE")) != SQLITE_OK) return FaultOf(db, rc, why);
        // Until the file has passed, closing must not checkpoint or delete a leftover log: a damaged file and
        // its log are set aside exactly as found.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (const OpenFault fault = Verify(db, why); fault != OpenFault::None) return fault;
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

        if ((rc = Query(db, "PRAGMA journal_mode = WAL")) != SQLITE_OK) return FaultOf(db, rc, why);
        if ((rc = Query(db, "PRAGMA synchronous = FULL")) != SQLITE_OK) return FaultOf(db, rc, why);
        // A short log: where the game is never closed cleanly (a browser tab is simply dropped) nothing else
        // would ever shrink it, and a browser copies the whole file to lasting storage when the page is hidden.
        // Sixteen pages between checkpoints keeps that copy under 70 KB; a checkpoint that often costs next to
        // nothing.
        if ((rc = Query(db, "PRAGMA wal_autocheckpoint = 16")) != SQLITE_OK) return FaultOf(db, rc, why);
        if ((rc = Query(db, "PRAGMA journal_size_limit = 65536")) != SQLITE_OK) return FaultOf(db, rc, why);
        if ((rc = Query(db, kCreateTable)) != SQLITE_OK) return FaultOf(db, rc, why);
        if ((rc = PrepareStatements()) != SQLITE_OK) return FaultOf(db, rc, why);
        return OpenFault::None;
    }

    void OpenMemory() {
        path.clear();
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK ||
            Query(db, kCreateTable) != SQLITE_OK || PrepareStatements() != SQLITE_OK)
            throw std::bad_alloc();  // an in-memory SQLite database only fails to open when memory runs out
    }

    // Logs an entry that cannot be read as asked, once for the life of the store.
    void ReportUnreadable(std::string_view key, const std::string& what) const {
        if (!reported.insert(std::string(key) + '\0' + what).second) return;
        Log::Error("save: the save holds " + Quote(key) + " = " + what +
                   "; it reads as absent (the game keeps its "
                   "own value) until the key is next written");
    }

    // The stored value of key if it is stored as askedType and as a whole number; anything else is logged.
    std::optional<std::int64_t> Find(std::string_view key, std::string_view askedType) const {
        ResetOnExit reset(find);
        sqlite3_bind_text(find, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(find);
        if (rc == SQLITE_DONE) return std::nullopt;
        if (rc != SQLITE_ROW) {
            Log::Error("save: reading key " + Quote(key) + " failed: " + Error());
            return std::nullopt;
        }
        const std::string_view storedType = ColumnText(find, 0);
        if (storedType != askedType) {
            ReportUnreadable(key, DescribeValue(find, 1) + " stored as " + std::string(storedType) +
                                      " but asked for as " + std::string(askedType));
            return std::nullopt;
        }
        // A table made before the tables were STRICT takes any value: 'lots', '1e9', 1.75, bytes.
        if (sqlite3_column_type(find, 1) != SQLITE_INTEGER) {
            ReportUnreadable(key, DescribeValue(find, 1) + ", not a whole number");
            return std::nullopt;
        }
        return sqlite3_column_int64(find, 1);
    }

    bool Exists(std::string_view key) const {
        ResetOnExit reset(find);
        sqlite3_bind_text(find, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        return sqlite3_step(find) == SQLITE_ROW;
    }

    // Narrows a stored value to int32; a value outside [lo, hi] was not written by us and reads as absent.
    std::optional<std::int32_t> Narrow(std::string_view key, std::string_view type, std::optional<std::int64_t> v,
                                       std::int64_t lo = std::numeric_limits<std::int32_t>::min(),
                                       std::int64_t hi = std::numeric_limits<std::int32_t>::max()) const {
        if (!v) return std::nullopt;
        if (*v < lo || *v > hi) {
            ReportUnreadable(key, std::to_string(*v) + ", not a valid " + std::string(type) + " value");
            return std::nullopt;
        }
        return static_cast<std::int32_t>(*v);
    }

    bool Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        Log::Error(std::string("save: ") + sql + " failed: " + (message ? message : Error()));
        sqlite3_free(message);
        return false;
    }

    bool WriteMirrorSeq(std::uint64_t value) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, kSetMirrorSeqSql, -1, &stmt, nullptr) != SQLITE_OK) return false;
        sqlite3_bind_int64(stmt, 1, static_cast<sqlite3_int64>(value));
        const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
        return ok;
    }

    void Begin() {
        if (depth++ > 0) return;
        failed = false;
        written.clear();
        // IMMEDIATE: the write lock at once, so that nothing can fail for want of it half-way through.
        if (!Exec("BEGIN IMMEDIATE")) failed = true;
    }

    // Ends one level; the outermost commits (or rolls back) and hands the commit to the mirror, unless it came
    // from the mirror. True once committed (an inner level: once joined).
    bool End(bool commit, bool fromMirror = false) {
        if (depth == 0) return false;
        if (!commit) failed = true;
        if (--depth > 0) return commit;
        std::vector<SaveEntry> entries = std::move(written);
        written.clear();
        const std::uint64_t next = fromMirror ? seq : seq + 1;
        const bool open = !sqlite3_get_autocommit(db);  // false when BEGIN failed or SQLite ended it on an error
        if (!open || failed || (mirror && !WriteMirrorSeq(next)) || !Exec("COMMIT")) {
            if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
            if (commit)
                Log::Error("save: a transaction of " + std::to_string(entries.size()) +
                           " saves failed and was rolled back: none of them is kept");
            return false;
        }
        ++commits;
        if (mirror && !fromMirror) mirror->Write(seq = next, entries);
        return true;
    }

    bool Save(std::string_view key, std::string_view type, std::int32_t value) {
        // A mirrored store writes the commit's number with each save, so a save on its own is a transaction.
        const bool alone = depth == 0 && mirror;
        if (alone) Begin();
        if (!Upsert(key, type, value)) {
            if (depth > 0) failed = true;
            if (alone) End(false);
            return false;
        }
        if (depth == 0) {
            ++commits;  // autocommit: the step returned once the write was committed and synced
            return true;
        }
        Remember({std::string(key), std::string(type), value});
        return alone ? End(true) : true;
    }

    bool Upsert(std::string_view key, std::string_view type, std::int32_t value) {
        ResetOnExit reset(upsert);
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert, 2, type.data(), static_cast<int>(type.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 3, value);
        if (sqlite3_step(upsert) == SQLITE_DONE) return true;
        Log::Error("save: saving key " + Quote(key) + " failed: " + Error());
        return false;
    }

    void Remember(SaveEntry entry) {
        for (SaveEntry& e : written)
            if (e.key == entry.key) {
                e = std::move(entry);
                return;
            }
        written.push_back(std::move(entry));
    }

    std::vector<SaveEntry> AllEntries() const {
        std::vector<SaveEntry> entries;
        ResetOnExit reset(all);
        int rc;
        while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
            const std::string_view key = ColumnText(all, 0);
            const std::string_view type = ColumnText(all, 1);
            if (sqlite3_column_type(all, 2) != SQLITE_INTEGER) {
                ReportUnreadable(key, DescribeValue(all, 2) + ", not a whole number");
                continue;
            }
            const auto value = Narrow(key, type, sqlite3_column_int64(all, 2));
            if (value) entries.push_back({std::string(key), std::string(type), *value});
        }
        if (rc != SQLITE_DONE) Log::Error("save: listing the entries failed: " + Error());
        return entries;
    }

    // Brings the file and the mirror together as the store opens: the newer of the two wins.
    void AttachMirror(std::unique_ptr<SaveMirror> m) {
        if (!Exec(kCreateMirrorTable)) return;  // logged; the save goes on without its mirror
        std::string fileSeq;
        Query(db, kMirrorSeqSql, &fileSeq);
        const std::uint64_t fileSeqValue = fileSeq.empty() ? 0 : std::strtoull(fileSeq.c_str(), nullptr, 10);
        seq = fileSeqValue;
        const std::vector<MirroredEntry> mirrored = m->Load();
        std::uint64_t newest = 0;
        for (const auto& e : mirrored) newest = std::max(newest, e.seq);
        if (newest > seq) {
            // Commits the file missed (the page went before its file was copied): each key's last write.
            seq = newest;
            Begin();
            for (const auto& e : mirrored)
                if (e.seq > fileSeqValue && !Upsert(e.entry.key, e.entry.type, e.entry.value)) failed = true;
            mirror = std::move(m);  // so that End writes the number
            if (!End(true, true)) {
                Log::Error("save: the commits the file missed could not be taken from the mirror");
                mirror.reset();
            }
            return;
        }
        if (newest < seq || mirrored.empty()) {
            // A mirror left behind, or a first run: the file is the whole save. Its number is at least 1, so that
            // a fresh file (after damage) is seen to be older than this copy.
            if (seq == 0 && WriteMirrorSeq(1)) seq = 1;
            m->Reset(seq, AllEntries());
        }
        mirror = std::move(m);
    }
};

SaveStore::SaveStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SaveStore::SaveStore(SaveStore&&) noexcept = default;
SaveStore& SaveStore::operator=(SaveStore&&) noexcept = default;
SaveStore::~SaveStore() = default;

SaveStore SaveStore::OpenInMemory() {
    auto impl = std::make_unique<Impl>();
    impl->OpenMemory();
    return SaveStore(std::move(impl));
}

SaveStore SaveStore::Open(const fs::path& requested, std::unique_ptr<SaveMirror> mirror) {
    std::error_code ec;
    fs::path file = fs::absolute(requested, ec);  // also keeps SQLite from reading ":memory:" into a name
    if (ec) file = requested;
    const auto playInMemory = [&](const std::string& what) {
        Log::Error("save: cannot use " + file.string() + " (" + what +
                   "); playing on with an in-memory store, progress will not be kept");
        return OpenInMemory();
    };

    if (const fs::path folder = file.parent_path(); !folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) return playInMemory("cannot create folder " + folder.string() + ": " + ec.message());
    }

    auto impl = std::make_unique<Impl>();
    std::string why;
    OpenFault fault = impl->OpenFile(file, why);
    if (fault == OpenFault::Damaged) {
        impl->Close();
        fs::path aside;
        std::string moveWhy;
        if (!SetAside(file, aside, moveWhy))
            return playInMemory("damaged: " + why + "; could not set it aside: " + moveWhy);
        Log::Error("save: " + file.string() + " is damaged or not a save (" + why + "); moved it to " + aside.string() +
                   " and started a fresh store");
        impl = std::make_unique<Impl>();
        fault = impl->OpenFile(file, why);
        if (fault == OpenFault::Damaged) fault = OpenFault::Unusable;  // a fresh file cannot be damaged twice
    }
    if (fault == OpenFault::Unusable) return playInMemory(why);
    if (!mirror) mirror = BrowserSaveMirror(file);  // the page's IndexedDB, in a browser
    if (mirror) impl->AttachMirror(std::move(mirror));
    return SaveStore(std::move(impl));
}

fs::path SaveStore::DefaultPath() {
    const auto env = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        return value ? value : "";
    };
    if (const std::string save = env("TORVANE_SAVE"); !save.empty()) return save;
    // Relative XDG_DATA_HOME values are invalid by the XDG rules and are ignored.
    if (const fs::path data = env("XDG_DATA_HOME"); data.is_absolute()) return data / "torvane" / "save.db";
    if (const std::string home = env("HOME"); !home.empty())
        return fs::path(home) / ".local" / "share" / "torvane" / "save.db";
    return "save.db";
}

bool SaveStore::IsPersistent() const { return !impl_->path.empty(); }
const fs::path& SaveStore::Path() const { return impl_->path; }

bool SaveStore::HasKey(std::string_view key) const { return impl_->Exists(key); }
bool SaveStore::HasInt(std::string_view key) const { return LoadInt(key).has_value(); }
bool SaveStore::HasBool(std::string_view key) const { return LoadBool(key).has_value(); }
bool SaveStore::HasEnum(std::string_view key, std::string_view typeName) const {
    return LoadEnum(key, typeName).has_value();
}

std::optional<std::int32_t> SaveStore::LoadInt(std::string_view key) const {
    return impl_->Narrow(key, kIntType, impl_->Find(key, kIntType));
}

std::optional<bool> SaveStore::LoadBool(std::string_view key) const {
    const auto value = impl_->Narrow(key, kBoolType, impl_->Find(key, kBoolType), 0, 1);
    if (!value) return std::nullopt;
    return *value != 0;
}

std::optional<std::int32_t> SaveStore::LoadEnum(std::string_view key, std::string_view typeName) const {
    if (typeName.empty()) {
        Log::Error("save: key " + Quote(key) + " was asked for with an empty enumeration name");
        return std::nullopt;
    }
    return impl_->Narrow(key, typeName, impl_->Find(key, typeName));
}

std::uint64_t SaveStore::Commits() const { return impl_->commits; }

bool SaveStore::SaveInt(std::string_view key, std::int32_t value) { return impl_->Save(key, kIntType, value); }
bool SaveStore::SaveBool(std::string_view key, bool value) { return impl_->Save(key, kBoolType, value ? 1 : 0); }
bool SaveStore::SaveEnum(std::string_view key, std::string_view typeName, std::int32_t value) {
    if (typeName.empty()) {
        Log::Error("save: key " + Quote(key) + " was saved with an empty enumeration name; not saved");
        return false;
    }
    return impl_->Save(key, typeName, value);
}

std::vector<SaveEntry> SaveStore::Entries() const { return impl_->AllEntries(); }

SaveStore::Transaction::Transaction(SaveStore& store) : store_(&store), exceptions_(std::uncaught_exceptions()) {
    store_->impl_->Begin();
}

SaveStore::Transaction::~Transaction() {
    if (!done_) store_->impl_->End(std::uncaught_exceptions() == exceptions_);
}

bool SaveStore::Transaction::Commit() {
    if (done_) return false;
    done_ = true;
    return store_->impl_->End(true);
}

fs::path DamagedName(const fs::path& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = path.string() + ".damaged-" + stamp;
    fs::path name = stem;
    for (int n = 2; AnyExists(name); ++n) {
        if (n > 100) return {};
        name = stem + "-" + std::to_string(n);
    }
    return name;
}

}  // namespace platform
