// The frame loop per host: a plain loop on the desktop, the page's animation frames in a browser.
#include "FrameLoop.h"

#include <iostream>
#include <memory>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "platform/app/ProgramMain.h"
#include "platform/content/Assets.h"
#endif

namespace torvane_window {

#ifdef __EMSCRIPTEN__

namespace {

void OnePass(void* arg) {
    auto* pass = static_cast<std::function<bool()>*>(arg);
    bool more = false;
    try {
        more = (*pass)();
    } catch (...) {
        platform::ReportEscapedException();  // main, and RunProgram's frame around it, returned long ago
    }
    if (more) return;
    std::cout.flush();
    emscripten_cancel_main_loop();
    delete pass;
}

}  // namespace

bool RunFrameLoop(std::function<bool()> pass) {
    // Frame rate 0: the browser's animation frames. No simulated infinite loop: that would unwind main's stack
    // through a JavaScript exception; main returns instead, and the pass keeps what it needs alive.
    emscripten_set_main_loop_arg(OnePass, new std::function<bool()>(std::move(pass)), 0, 0);
    return false;
}

bool PresentsShowAtOnce() { return false; }

bool KeepsPausedOnReturn() { return true; }

// The page's script (apps/torvane/web/page.js) coalesces overlapping copies into one more after the running one.
EM_JS(void, torvane_persist_saves, (), {
    if (Module["torvanePersist"]) Module["torvanePersist"]();
});

void PersistSavedFiles() { torvane_persist_saves(); }

// clang-format off
EM_JS(void, torvane_want_file, (const char* path), {
    if (Module["torvaneWant"]) Module["torvaneWant"](UTF8ToString(path));
});
// clang-format on

void ConnectLateContent(platform::AssetDatabase& assets) {
    assets.late().onWanted = [](const std::string& path) { torvane_want_file(path.c_str()); };
}

#else

bool RunFrameLoop(std::function<bool()> pass) {
    while (pass()) {
    }
    return true;
}

bool PresentsShowAtOnce() { return true; }

bool KeepsPausedOnReturn() { return false; }

void PersistSavedFiles() {}

void ConnectLateContent(platform::AssetDatabase&) {}

#endif

}  // namespace torvane_window

#ifdef __EMSCRIPTEN__
// The page's download queue (web/page.js) has written a late file into the content folder. Returns 0, or 3
// when the file is broken: the game then stops with its content error, as it would at start-up.
extern "C" EMSCRIPTEN_KEEPALIVE int torvane_content_arrived(const char* path) {
    platform::AssetDatabase* assets = platform::AssetDatabase::CurrentOrNull();
    if (!assets) return 0;  // between two apps (a restart): the next one reads the folder's list afresh
    try {
        assets->late().Arrived(*assets, path);
    } catch (const platform::ContentError& e) {
        std::cout.flush();
        std::cerr << "torvane: content error: " << e.what() << '\n';
        emscripten_cancel_main_loop();
        return 3;
    }
    return 0;
}
#endif
