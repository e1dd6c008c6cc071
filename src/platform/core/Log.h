// The diagnostic log: one plain line per message, for developers only, delivered to every attached sink.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel {
    Info,   // an ordinary diagnostic line of the game or the engine
    Error,  // an error caught at a callback boundary or a fault in content or the save store
};

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view line);   // one line, no trailing newline
    static void Error(std::string_view line);  // one line, no trailing newline

    static int AddSink(Sink sink);   // returns an id for RemoveSink
    static void RemoveSink(int id);  // unknown ids are ignored
    static void ClearSinks();        // drops every sink, stderr included
    static Sink StderrSink();        // "log: ..." / "error: ..." on standard error
};

// The log of a played session in a file that stays bounded: past kLimit it moves to FILE.old (the one before is
// dropped) and a new one begins, as the services journal does. Until Open it keeps the lines it is given in
// memory and touches no file, so that a program that turns out unable to run (no display, broken content)
// leaves the last session's log where it was.
class LogFile {
public:
    static constexpr std::uintmax_t kLimit = 256 * 1024;  // bytes

    explicit LogFile(std::filesystem::path file);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Write(LogLevel level, std::string_view line);  // "log: LINE" or "error: LINE"
    // Moves an earlier FILE to FILE.old, writes the lines held so far, and goes on writing there. False (with a
    // line on the log) when the file cannot be opened; lines are then no longer kept.
    bool Open();

private:
    void Put(const std::string& text);
    std::filesystem::path path_;
    std::vector<std::string> held_;  // before Open
    FILE* file_ = nullptr;
    std::uintmax_t written_ = 0;
    bool closed_ = false;  // Open failed: nothing more is kept
};

// Collects log lines for tests while it lives; other sinks keep working.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }  // info and error lines alike
    const std::vector<std::string>& Errors() const { return errors_; }
    bool Contains(std::string_view fragment) const;  // some line contains the fragment
    void Clear();

private:
    int id_;
    std::vector<std::string> lines_;
    std::vector<std::string> errors_;
};

}  // namespace platform
