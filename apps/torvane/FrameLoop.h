// The host's frame loop and the few things around it that differ between the desktop and a browser. The
// desktop runs the loop itself; a browser calls one pass per animation frame and must get control back
// between passes, or the tab hangs and nothing is drawn.
#pragma once

#include <functional>

namespace platform {
class AssetDatabase;
}

namespace torvane_window {

// Runs `pass` until it returns false. On the desktop the loop runs here and this returns true when it has
// ended. In a browser this returns false at once and the page's animation frames run the passes (at the
// display's rate), so main returns to the browser while the game goes on: `pass` owns whatever it needs, and
// is destroyed when it has returned false. An exception that escapes a pass there ends the loop with the line
// RunProgram prints.
bool RunFrameLoop(std::function<bool()> pass);

// In a browser: true runs the loop's passes one after another as soon as the page has had its turn (a task each,
// not one per display refresh), for work cut into slices such as the start-up; false paces them by the display
// again. Nothing on the desktop, where the loop is the program's own.
void SetPassesAsSoonAsPossible(bool soon);

// The first frame is out (and the script, if any, has run): in a browser the page's loading screen goes and its
// downloads of the late files begin. Nothing on the desktop.
void HostStarted();

// Whether a picture presented in the middle of a long call reaches the screen: true on the desktop; false in a
// browser, which shows the canvas only once the call has returned to it.
bool PresentsShowAtOnce();

// Whether the game stays paused when the host comes back from the background (a browser's page shown again),
// until the player taps: true in a browser; false on the desktop, where the window's return resumes it.
bool KeepsPausedOnReturn();

// Connects the content's late files (platform/content/LateContent.h) to the host that brings them: in a
// browser the page's download queue, which is asked for a file the game needs now and reports each file it
// has written into the content folder; a file that arrives broken stops the game with its content error.
// Nothing on the desktop, where every file is there from the start. Called for every app the game starts.
void ConnectLateContent(platform::AssetDatabase& assets);

// Makes the files written so far outlast the page where the host keeps them in memory: in a browser, copies the
// save folder to IndexedDB (asynchronously; the page copies it again when it is hidden or closed), for the files
// beside the store (the replays); the store's commits reach IndexedDB on their own. Nothing on the desktop, where
// a written file is already on disk.
void PersistSavedFiles();

}  // namespace torvane_window
