// torvane-sim's runner: boots the real game headless and plays a script or a bot against it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Script.h"
#include "platform/app/App.h"

namespace sim {

struct SimOptions {
    std::string script;                  // a file, "-" for standard input; empty: no script
    std::string bot;                     // empty: no bot
    long long matches = 0;
    std::optional<std::string> savePath;  // empty: a fresh in-memory store
    uint64_t seed = 1;
    std::string contentDir = TORVANE_CONTENT_DIR;
    std::set<std::string> traces;        // sfx, fx, anim
    bool timestamps = false;
};

class Simulator {
public:
    explicit Simulator(SimOptions options);
    ~Simulator();
    int Run();  // the process exit code: 0 done, 2 script error, 3 content error

private:
    void StartApp(std::unique_ptr<platform::SaveStore> keptStore);
    void Restart();
    void StepFrame();
    void StepFrames(long long count);
    void Print(const std::string& line);
    void Execute(const Command& c);
    void RunScript(const std::string& text);
    void RunDemo();

    void StepUntilEvent(const Command& c, const std::string& event, double seconds);
    void Ui(const Command& c);
    void PrintText(const Command& c);
    void PrintState();

    SimOptions options_;
    int uiListener_ = 0;
    int servicesListener_ = 0;
    std::string lastEvent_;
    int64_t eventCount_ = 0;
    std::unique_ptr<platform::App> app_;
    int logSink_ = 0;
    int64_t frame_ = 0;  // frames stepped since the run started, restarts included
};

}  // namespace sim
