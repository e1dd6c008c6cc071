// Sinks are called in the order they were added; the list is copied before a call so that a sink may
// add or remove sinks while it runs.
#include "platform/core/Log.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace platform {
namespace {

struct SinkEntry {
    int id;
    Log::Sink sink;
};

std::vector<SinkEntry>& Sinks() {
    static std::vector<SinkEntry> sinks;
    return sinks;
}

int& NextId() {
    static int next = 1;
    return next;
}

void Emit(LogLevel level, std::string_view line) {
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
        std::fprintf(stderr, "%s: %.*s\n", level == LogLevel::Error ? "error" : "log", static_cast<int>(line.size()),
                     line.data());
    };
}

struct LogFile::State {
    std::vector<std::string> held;  // before Open
    FILE* file = nullptr;
    std::filesystem::path path;
    std::uintmax_t written = 0;
    bool closed = false;  // Open failed: nothing more is kept

    ~State() {
        if (file) std::fclose(file);
    }
    void Write(const std::string& line) {
        if (closed) return;
        if (!file) {
            held.push_back(line);
            return;
        }
        if (written >= kLimit && !Rotate()) return;
        std::fputs(line.c_str(), file);
        std::fflush(file);
        written += line.size();
    }
    bool Rotate() {
        std::fclose(file);
        std::error_code ec;
        std::filesystem::rename(path, path.string() + ".old", ec);
        file = std::fopen(path.c_str(), ec ? "a" : "w");
        written = 0;
        if (!file) closed = true;
        return file != nullptr;
    }
};

LogFile::LogFile() : state_(std::make_shared<State>()) {
    sink_ = Log::AddSink([state = state_](LogLevel level, std::string_view line) {
        state->Write(std::string(level == LogLevel::Error ? "error: " : "log: ") + std::string(line) + "\n");
    });
}

LogFile::~LogFile() { Log::RemoveSink(sink_); }

bool LogFile::Open(const std::filesystem::path& file) {
    State& s = *state_;
    if (s.file) return true;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) std::filesystem::rename(file, file.string() + ".old", ec);
    s.file = std::fopen(file.c_str(), "w");
    if (!s.file) {
        s.closed = true;
        s.held.clear();
        Log::Error("log: cannot write " + file.string() + "; this session's log goes to no file");
        return false;
    }
    s.path = file;
    std::vector<std::string> held = std::move(s.held);
    s.held.clear();
    for (const auto& line : held) s.Write(line);
    return true;
}

LogCapture::LogCapture() {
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
