// Sinks are called in the order they were added; the list is copied before a call so that a sink may
// add or remove sinks while it runs.
#include "platform/core/Log.h"

#include <cstdio>
#include <utility>

namespace platform {
namespace {

// Log lines pass from Info or Error through Emit to each sink in a list shared by the whole
// process. LogFile and LogCapture are destinations for such lines: a LogCapture attaches itself,
// while a LogFile gets lines only through Write. A LogFile holds its lines in memory until Open
// succeeds, then writes through Put, which also rotates the file.
struct SinkEntry {
    int id;
    Log::Sink sink;
};

// Built on first use, so a sink can be added even during static initialisation.
std::vector<SinkEntry>& Sinks() {
    static std::vector<SinkEntry> sinks;
    return sinks;
}

int& NextId() {
    static int next = 1;
    return next;
}

void Emit(LogLevel level, std::string_view line) {
    // A sink removed during this call still gets the current line from the copy.
    const auto sinks = Sinks();
    for (const auto& entry : sinks) entry.sink(level, line);
}

}  // namespace

void Log::Info(std::string_view line) { Emit(LogLevel::Info, line); }
void Log::Error(std::string_view line) { Emit(LogLevel::Error, line); }

int Log::AddSink(Sink sink) {
    const int id = NextId()++;
    Sinks().push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = Sinks();
    std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::ClearSinks() { Sinks().clear(); }

Log::Sink Log::StderrSink() {
    return [](LogLevel level, std::string_view line) {
        // The explicit length is needed because a string_view need not end in a null.
        std::fprintf(stderr, "%s: %.*s\n", level == LogLevel::Error ? "error" : "log", static_cast<int>(line.size()),
                     line.data());
    };
}

LogFile::LogFile(std::filesystem::path file) : path_(std::move(file)) {}

LogFile::~LogFile() {
    if (file_) std::fclose(file_);
}

void LogFile::Write(LogLevel level, std::string_view line) {
    Put(std::string(level == LogLevel::Error ? "error: " : "log: ") + std::string(line) + "\n");
}

void LogFile::Put(const std::string& text) {
    if (closed_) return;
    if (!file_) {
        held_.push_back(text);
        return;
    }
    // Checked before writing, so the last line may overshoot: at 262,140 bytes a 20-byte line
    // still goes in, and the next call rotates.
    if (written_ >= kLimit) {
        std::fclose(file_);
        std::error_code ec;
        std::filesystem::rename(path_, path_.string() + ".old", ec);
        // If the rename failed, the full file is still here; appending keeps its lines.
        file_ = std::fopen(path_.c_str(), ec ? "a" : "w");
        written_ = 0;
        if (!file_) {
            closed_ = true;
            return;
        }
    }
    std::fputs(text.c_str(), file_);
    std::fflush(file_);
    written_ += text.size();
}

bool LogFile::Open() {
    if (file_ || closed_) return file_ != nullptr;
    std::error_code ec;
    if (std::filesystem::exists(path_, ec)) std::filesystem::rename(path_, path_.string() + ".old", ec);
    file_ = std::fopen(path_.c_str(), "w");
    if (!file_) {
        // Set before the error is logged, so a sink feeding that line back into Write has it
        // dropped, not held.
        closed_ = true;
        held_.clear();
        Log::Error("log: cannot write " + path_.string() + "; this session's log goes to no file");
        return false;
    }
    std::vector<std::string> held = std::move(held_);
    held_.clear();
    for (const auto& text : held) Put(text);
    return true;
}

LogCapture::LogCapture() {
    // The sink captures this, so the destructor must remove it.
    id_ = Log::AddSink([this](LogLevel level, std::string_view line) {
        lines_.emplace_back(line);
        if (level == LogLevel::Error) errors_.emplace_back(line);
    });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& line : lines_)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::Clear() {
    lines_.clear();
    errors_.clear();
}

}  // namespace platform
