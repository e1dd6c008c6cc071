// File access and JSON parsing for the asset database: every content file is read through one bounded read,
// and every JSON file is parsed within the nesting and list limits.
#include "platform/content/Assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/content/ContentLimits.h"
#include "platform/core/CurrentStack.h"

namespace platform {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string Bytes(std::uintmax_t n) {
    if (n >= (1u << 20) && n % (1u << 20) == 0) return std::to_string(n >> 20) + " MB";
    return std::to_string(n) + " bytes";
}

// Raised inside the parser when the text nests or lists past the limits; `path` is where.
struct JsonLimit {
    std::string path;
    std::string problem;
};

// Reads the text without building anything and returns the byte at which the parser gave up (0 if it did not).
size_t FailingByte(const std::string& text) {
    // Every event answers true so that the parser reads on; only the error handler records
    // anything, and its false ends the pass.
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

// nlohmann's own DOM builder, with the limits checked as it goes, so that a limit names the JSON path where it
// was reached. (Its callback parser would do, but looks through a whole list again at the end of each of its
// entries: a list of objects costs the square of its length.)
class LimitedParse : public nlohmann::detail::json_sax_dom_parser<nlohmann::ordered_json> {
    using Base = nlohmann::detail::json_sax_dom_parser<nlohmann::ordered_json>;

public:
    explicit LimitedParse(nlohmann::ordered_json& result) : Base(result, true) {}

    bool null() { return Value() && Base::null(); }
    bool boolean(bool v) { return Value() && Base::boolean(v); }
    bool number_integer(number_integer_t v) { return Value() && Base::number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return Value() && Base::number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return Value() && Base::number_float(v, s); }
    bool string(string_t& v) { return Value() && Base::string(v); }
    bool binary(binary_t& v) { return Value() && Base::binary(v); }
    bool start_object(std::size_t n) { return Enter(false) && Base::start_object(n); }
    bool start_array(std::size_t n) { return Enter(true) && Base::start_array(n); }
    bool key(string_t& k) {
        if (!open_.empty()) open_.back().key = k;
        return Base::key(k);
    }
    bool end_object() {
        open_.pop_back();
        return Base::end_object();
    }
    bool end_array() {
        if (open_.back().entries > ContentLimits::kListLength)
            throw JsonLimit{Path(open_.size() - 1), "a list of " + std::to_string(open_.back().entries) +
                                                        " entries, more than " +
                                                        std::to_string(ContentLimits::kListLength)};
        open_.pop_back();
        return Base::end_array();
    }

private:
    struct Level {
        bool array;
        size_t entries;   // an array's entries begun so far
        std::string key;  // an object's key being read
    };
    bool Value() {
        if (!open_.empty() && open_.back().array) ++open_.back().entries;
        return true;
    }
    bool Enter(bool array) {
        Value();
        if (open_.size() >= static_cast<size_t>(ContentLimits::kJsonDepth))
            throw JsonLimit{Path(open_.size()), "the text nests more than " +
                                                    std::to_string(ContentLimits::kJsonDepth) +
                                                    " lists and objects inside each other"};
        open_.push_back({array, 0, {}});
        return true;
    }
    // The path of the value being read inside the first `levels` open lists and objects.
    std::string Path(size_t levels) const {
        std::string path;
        for (size_t i = 0; i < levels; ++i) {
            const Level& o = open_[i];
            path += "/" + (o.array ? std::to_string(o.entries ? o.entries - 1 : 0) : o.key);
        }
        return path;
    }
    std::vector<Level> open_;
};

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

bool ReadBoundedFile(const std::filesystem::path& file, std::uintmax_t limit, std::vector<std::uint8_t>& out,
                     std::string& error) {
    out.clear();
    // Non-blocking, so that opening a FIFO does not wait for a writer; the checks below refuse it at once.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno == ENOENT ? "the file does not exist"
                                : std::string("the file cannot be read: ") + std::strerror(errno);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::string("the file cannot be read: ") + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = std::string("it is ") + KindOf(st.st_mode) + ", not a regular file";
        return false;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > limit) {
        error = "the file is " + Bytes(static_cast<std::uintmax_t>(st.st_size)) + ", more than the " + Bytes(limit) +
                " a content file of its kind may be";
        return false;
    }
    // Read to the limit and one byte more, whatever the size said: a file that grows meanwhile is caught too.
    out.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (out.size() > limit) break;
            out.resize(std::min<std::uintmax_t>(limit + 1, out.size() * 2));
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("the file cannot be read: ") + std::strerror(errno);
            out.clear();
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got > limit) {
        error = "the file is more than the " + Bytes(limit) + " a content file of its kind may be";
        out.clear();
        return false;
    }
    out.resize(got);
    return true;
}

bool AssetDatabase::Exists(const std::string& path) const {
    std::error_code ec;
    // A late file is part of the content already: it is on its way, and checked when it arrives.
    return std::filesystem::exists(contentDir_ / path, ec) || late_.Pending(path);
}

std::vector<std::uint8_t> AssetDatabase::ReadFile(const std::string& path, std::uintmax_t limit) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadBoundedFile(contentDir_ / path, limit, bytes, error)) throw ContentError(path, "", error);
    return bytes;
}

void AssetDatabase::CheckFile(const std::string& path) {
    if (late_.Pending(path)) return;  // checked as it arrives
    if (fileCheck_)
        fileCheck_(*this, path);
    else
        ReadFile(path, ContentLimits::kMediaFileBytes);
}

const nlohmann::ordered_json& AssetDatabase::Json(const std::string& path) {
    if (auto it = json_.find(path); it != json_.end()) return *it->second;
    const std::vector<std::uint8_t> bytes = ReadFile(path, ContentLimits::kJsonFileBytes);
    const std::string text(bytes.begin(), bytes.end());
    try {
        auto parsed = std::make_unique<nlohmann::ordered_json>();
        LimitedParse builder(*parsed);
        nlohmann::ordered_json::sax_parse(text, &builder);
        return *(json_[path] = std::move(parsed));
    } catch (const JsonLimit& limit) {
        json_.erase(path);
        throw ContentError(path, limit.path, limit.problem);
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
