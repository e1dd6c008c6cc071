// The game's window: a desktop window with an OpenGL ES 3.0 context, and its pointer, key and focus events. In
// a browser it is the page's canvas with a WebGL2 context: it fills the page, a finger is the pointer, and the
// page being hidden is a loss of focus. Callers see no window-system types; the implementation sits in render/gl.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/WindowInput.h"

namespace platform {

struct WindowOptions {
    int width = 1280;  // client size in screen coordinates; a browser's canvas takes the page's size instead
    int height = 720;
    std::string title = "Torvane";
    bool resizable = true;
    bool visible = true;
    int swapInterval = 1;  // 1: wait for the display's refresh on swap; 0: do not wait
};

// A pointer event in framebuffer pixels, y up, origin at the bottom-left.
struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    Vector2 position{};
};

class Window {
public:
    Window();
    ~Window();  // closes the window and ends the window system
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether the environment names a display ($DISPLAY or $WAYLAND_DISPLAY; always in a browser); no window
    // system is touched.
    static bool DisplayAvailable();

    // Opens the window with its context current on this thread. False with a reason when the window system or
    // an OpenGL ES 3.0 context cannot be had.
    bool Open(const WindowOptions& options, std::string& error);
    bool IsOpen() const;

    bool ShouldClose() const;  // the user asked the window to close
    void RequestClose();
    void PollEvents();                       // delivers the pending events to the handlers below
    void WaitEvents(double timeoutSeconds);  // sleeps until an event comes or the time passes, then delivers;
                                             // in a browser it does not wait: the page's frames pace the loop
    void SwapBuffers();
    Vector2Int FramebufferSize() const;  // pixels
    // Framebuffer pixels per point of the screen (a CSS pixel in a browser): 1 on an ordinary desktop
    // screen, 2 to 3 on a phone's. Distances a finger or mouse must travel are set in points through it.
    float PixelsPerPoint() const;
    double Time() const;  // seconds since Open, monotonic
    bool Focused() const;
    // Whether the screen is touched rather than clicked (a phone's browser): the texts that say what to do
    // then say "tap".
    bool TouchScreen() const;

    // Handlers, called from PollEvents / WaitEvents on this thread.
    std::function<void(const PointerEvent&)> onPointer;  // the primary button (or a touch emulating it)
    std::function<void(Key key, bool pressed)> onKey;    // presses and releases; key repeats are not reported
    std::function<void(bool focused)> onFocus;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
