// The diagnostic log: one plain line per message, for developers only, delivered to every attached sink.
#pragma once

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

    static int AddSink(Sink sink);                  // returns an id for RemoveSink
    static void RemoveSink(int id);                 // unknown ids are ignored
    static void ClearSinks();                       // drops every sink, stderr included
    static Sink StderrSink();                       // "log: ..." / "error: ..." on standard error
    static Sink FileSink(const std::string& path);  // appends; the file is opened once and kept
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
