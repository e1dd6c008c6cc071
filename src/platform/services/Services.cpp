/*
 * Turns app-event and attribution calls into ServiceCall records, each holding a readable text and
 * a JSON line, and passes them to the current world's ServicesJournal. The journal appends the
 * JSON to its file, if one is set, and then calls its listeners. AppEvents also keeps a small
 * state machine: Init starts a wait counted in frames, and Step ends it and runs the queued
 * callbacks.
 */
#include "platform/services/Services.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/content/Fields.h"

namespace platform {
namespace {

ServiceCall SdkCall(const std::string& what) {
    nlohmann::ordered_json j{{"service", "app-events"}, {"call", what}};
    return {"analytics-sdk", what, j.dump()};
}

constexpr int kInitFrames = 2;  // the stand-in finishes initialising two frames after it is asked

// The journal of the world that makes a call.
void Record(const ServiceCall& call) { World::Current().GetSystem<ServicesJournal>().Record(call); }

}  // namespace

int ServicesJournal::AddListener(std::function<void(const ServiceCall&)> listener) {
    listeners_.push_back({nextListener_, std::move(listener)});
    return nextListener_++;
}

void ServicesJournal::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

// The size is checked before the write, so the file may pass kFileLimit by its last line. If the
// rename fails, the line is still appended to the current file.
void ServicesJournal::Record(const ServiceCall& call) {
    if (file_) {
        std::error_code ec;
        // On error, as when the file does not exist yet, file_size returns the largest uintmax_t,
        // so the ec test keeps that from counting as full.
        if (std::filesystem::file_size(*file_, ec) >= kFileLimit && !ec) {
            auto old = *file_;
            old += ".old";
            std::filesystem::rename(*file_, old, ec);
        }
        std::ofstream out(*file_, std::ios::app);
        if (out) out << call.json << '\n';
    }
    const auto listeners = listeners_;  // a listener may add or remove listeners
    for (const auto& l : listeners) l.fn(call);
}

void AppEvents::Step() {
    // With Init called in frame 10, steps in frames 10 and 11 return here and the one in frame 12
    // completes.
    if (!initializing_ || World::Current().clock().frameCount() < initFrame_ + kInitFrames) return;
    // The flags change before the callbacks run, so a callback already sees IsInitialized() as
    // true.
    initializing_ = false;
    initialized_ = true;
    Record(SdkCall("initialised"));
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& cb : callbacks) World::Current().Guard("app-events initialisation callback", nullptr, cb);
}

bool AppEvents::IsInitialized() { return World::Current().GetSystem<AppEvents>().initialized_; }

void AppEvents::Init(std::function<void()> onInitComplete) {
    auto& self = World::Current().GetSystem<AppEvents>();
    Record(SdkCall("init"));
    if (onInitComplete) self.callbacks_.push_back(std::move(onInitComplete));
    // A further Init during the wait only queues its callback; the frame count does not restart.
    if (!self.initializing_ && !self.initialized_) {
        self.initializing_ = true;
        self.initFrame_ = World::Current().clock().frameCount();
    }
}

void AppEvents::ActivateApp() { Record(SdkCall("activate")); }

void AppEvents::LogAppEvent(const std::string& name, const EventParameters* parameters) {
    nlohmann::ordered_json j{{"service", "app-events"}, {"event", name}};
    std::string text = name;
    if (parameters) {
        // Made an object explicitly, because a default json value is null and an empty parameter
        // list would then print as null instead of {}.
        nlohmann::ordered_json map = nlohmann::ordered_json::object();
        for (const auto& [key, value] : *parameters) {
            if (const auto* n = std::get_if<int32_t>(&value))
                map[key] = *n;
            else
                map[key] = std::get<std::string>(value);
        }
        // Must come before the move below, which takes the map's contents.
        text += " " + map.dump();
        j["parameters"] = std::move(map);
    }
    Record({"analytics", text, j.dump()});
}

void Attribution::Start(const AttributionConfig& config) {
    // A missing component is only logged; the start is recorded either way.
    if (!World::Current().FindObjectOfType<AttributionComponent>(true))
        Log::Error("attribution: started without its component in the scene");
    nlohmann::ordered_json j{{"service", "attribution"},
                             {"call", "start"},
                             {"token", config.token},
                             {"environment", config.environment},
                             {"logLevel", config.logLevel},
                             {"sendInBackground", config.sendInBackground},
                             {"allowSuppressLogLevel", config.allowSuppressLogLevel}};
    Record({"attribution",
            "start token=" + config.token + " environment=" + config.environment + " logLevel=" + config.logLevel +
                " sendInBackground=" + (config.sendInBackground ? "true" : "false"),
            j.dump()});
}

void AttributionComponent::Awake() { World::Current().DontDestroyOnLoad(gameObject()); }

void RegisterServiceTypes() { RegisterComponent<AttributionComponent>("AttributionComponent"); }

}  // namespace platform
