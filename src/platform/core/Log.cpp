// Sinks are called in the order they were added; the list is copied before a call so that a sink may
// add or remove sinks while it runs.
#include "platform/core/Log.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace platform {
namespace {

// Info and Error pass the level and the bare line through Emit to the sinks in one process-wide
// list, and the stderr and file sinks add the prefix and the newline themselves. LogCapture joins
// the same list for as long as it lives.
struct SinkEntry {
    int id;
    Log::Sink sink;
};

std::vector<SinkEntry>& Sinks() {
    static std::vector<SinkEntry> sinks;
    return sinks;
}

// Ids are not reused, even after ClearSinks, so an old id cannot remove a sink added later.
int& NextId() {
    static int next = 1;
    return next;
}

void Emit(LogLevel level, std::string_view line) {
    // A sink removed during this loop still receives the current line, and one added during it
    // starts with the next line.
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

Log::Sink Log::FileSink(const std::string& path) {
    // The sink must be copyable, and Emit copies it for each line, so all copies share one FILE
    // that closes with the last of them. The deleter also runs for a null pointer, hence its test.
    std::shared_ptr<FILE> file(std::fopen(path.c_str(), "a"), [](FILE* f) {
        if (f) std::fclose(f);
    });
    return [file](LogLevel level, std::string_view line) {
        // When the file could not be opened, lines are dropped silently.
        if (!file) return;
        std::fprintf(file.get(), "%s: %.*s\n", level == LogLevel::Error ? "error" : "log",
                     static_cast<int>(line.size()), line.data());
        // Flushing after each line keeps what was logged if the program crashes later.
        std::fflush(file.get());
    };
}

LogCapture::LogCapture() {
    // The sink holds this object's address, which is why copying is deleted and the destructor
    // removes the sink.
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
