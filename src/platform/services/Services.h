// Stand-ins for the app-events SDK and the attribution SDK: the same operations, recorded to a journal
// (JSON Lines beside the save file) and to whoever listens (the simulator); nothing goes over a network.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/World.h"

namespace platform {

// Parameters of an app event, in insertion order; values are 32-bit integers or strings.
using EventParameters = std::vector<std::pair<std::string, std::variant<int32_t, std::string>>>;

// One recorded call, as the journal and the simulator see it.
struct ServiceCall {
    std::string kind;  // "analytics", "analytics-sdk" or "attribution"
    std::string text;  // the simulator's line without the kind: "Level Started {\"level\":1,\"Round\":1}"
    std::string json;  // the journal's line
};

// One world's record of service calls: its journal file and its listeners. A call is recorded in the world
// that makes it; another world in the same process neither hears it nor writes it to its journal.
class ServicesJournal : public System {
public:
    explicit ServicesJournal(World&) {}
    FramePhase Phase() const override { return FramePhase::Input; }
    void Step() override {}

    int AddListener(std::function<void(const ServiceCall&)> listener);  // returns an id
    void RemoveListener(int id);                                        // unknown ids are ignored
    // Where journal lines go; none by default. A file that has grown past kFileLimit is moved to FILE.old (the
    // one before replaced) before the next line, so a long-played save keeps two bounded journals.
    void SetFile(std::optional<std::filesystem::path> path) { file_ = std::move(path); }
    static constexpr std::uintmax_t kFileLimit = 256 * 1024;  // bytes
    void Record(const ServiceCall& call);

private:
    struct Listener {
        int id;
        std::function<void(const ServiceCall&)> fn;
    };
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
    std::optional<std::filesystem::path> file_;
};

// The app-events SDK. Initialisation completes on a later frame, and its callback runs then, on the main thread.
class AppEvents : public System {
public:
    explicit AppEvents(World&) {}
    FramePhase Phase() const override { return FramePhase::Input; }
    void Step() override;  // delivers a finished initialisation

    static bool IsInitialized();
    static void Init(std::function<void()> onInitComplete);
    static void ActivateApp();
    // No value to sum; parameters may be absent (no map at all), which differs from an empty map.
    static void LogAppEvent(const std::string& name, const EventParameters* parameters);

private:
    bool initialized_ = false;
    bool initializing_ = false;
    int64_t initFrame_ = 0;
    std::vector<std::function<void()>> callbacks_;
};

// The attribution SDK: a configuration, and a start that needs the SDK's component in the scene.
struct AttributionConfig {
    std::string token;
    std::string environment;  // "production" or "sandbox"
    bool allowSuppressLogLevel = false;
    std::string logLevel = "info";
    bool sendInBackground = false;
};

// The attribution SDK's scene component; like the SDK's own, it keeps itself across scene loads.
class AttributionComponent : public Component {
public:
    void Awake() override;
};

class Attribution {
public:
    static void Start(const AttributionConfig& config);  // logs a line when no AttributionComponent exists
};

void RegisterServiceTypes();

}  // namespace platform
