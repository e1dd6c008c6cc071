// The window on GLFW: an OpenGL ES 3.0 context (the native context API first, EGL as a fallback), and the
// mouse, keyboard and focus events turned into the engine's pointer events and keys.
// In a browser (emscripten's GLFW, the 3.2 API, on a WebGL2 canvas) the window is the page's canvas: it fills
// the page at the device pixel ratio and follows its size, the pointer comes from the canvas's own mouse and
// touch events (emscripten's GLFW never moves its cursor with a finger), and the page being hidden is the
// window losing focus.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>
#include <emscripten/html5.h>
#endif

#include "platform/render/Window.h"

namespace platform {
namespace {

// The last failure GLFW reported; read after a call that failed (glfwGetError is not in every GLFW).
std::string lastGlfwError;
void OnGlfwError(int, const char* description) { lastGlfwError = description ? description : ""; }

std::string GlfwFailure(const char* fallback) { return lastGlfwError.empty() ? fallback : lastGlfwError; }

#ifdef __EMSCRIPTEN__
constexpr const char* kCanvas = "#canvas";

// The canvas's backing store made to match its box on the page in device pixels, so that a phone's screen is
// drawn at full resolution in either orientation. Resizing clears the canvas, so only a change resizes.
Vector2Int FitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    int cw = 0, ch = 0;
    emscripten_get_canvas_element_size(kCanvas, &cw, &ch);
    if (cw != w || ch != h) emscripten_set_canvas_element_size(kCanvas, w, h);
    return {w, h};
}
#endif

}  // namespace

struct Window::Impl {
    GLFWwindow* window = nullptr;
    bool initialised = false;
    bool pressed = false;
    Window* owner = nullptr;
    double startTime = 0;

    Vector2 ToFramebuffer(double x, double y) const {
        int ww = 1, wh = 1, fw = 1, fh = 1;
        glfwGetWindowSize(window, &ww, &wh);
        glfwGetFramebufferSize(window, &fw, &fh);
        const double sx = ww > 0 ? static_cast<double>(fw) / ww : 1.0;
        const double sy = wh > 0 ? static_cast<double>(fh) / wh : 1.0;
        return {static_cast<float>(x * sx), static_cast<float>(fh - y * sy)};  // y up from the bottom
    }

    static Impl* ImplOf(GLFWwindow* w) { return static_cast<Impl*>(glfwGetWindowUserPointer(w)); }

    static Key KeyOf(int key) {
        switch (key) {
            case GLFW_KEY_UP:
                return Key::Up;
            case GLFW_KEY_DOWN:
                return Key::Down;
            case GLFW_KEY_LEFT:
                return Key::Left;
            case GLFW_KEY_RIGHT:
                return Key::Right;
            case GLFW_KEY_ESCAPE:
                return Key::Escape;
            case GLFW_KEY_ENTER:
            case GLFW_KEY_KP_ENTER:
                return Key::Enter;
            case GLFW_KEY_SPACE:
                return Key::Space;
            case GLFW_KEY_F12:
                return Key::F12;
            default:
                break;
        }
        if (key >= GLFW_KEY_KP_1 && key <= GLFW_KEY_KP_9)
            return static_cast<Key>(static_cast<int>(Key::Pad1) + (key - GLFW_KEY_KP_1));
        if (key >= GLFW_KEY_1 && key <= GLFW_KEY_9)
            return static_cast<Key>(static_cast<int>(Key::Digit1) + (key - GLFW_KEY_1));
        return Key::Unknown;
    }

    static void OnMouseButton(GLFWwindow* w, int button, int action, int) {
        Impl* impl = ImplOf(w);
        if (!impl || button != GLFW_MOUSE_BUTTON_LEFT || !impl->owner->onPointer) return;
        double x = 0, y = 0;
        glfwGetCursorPos(w, &x, &y);
        PointerEvent e;
        e.position = impl->ToFramebuffer(x, y);
        if (action == GLFW_PRESS) {
            impl->pressed = true;
            e.kind = PointerEvent::Kind::Down;
        } else if (action == GLFW_RELEASE && impl->pressed) {
            impl->pressed = false;
            e.kind = PointerEvent::Kind::Up;
        } else {
            return;
        }
        impl->owner->onPointer(e);
    }

    static void OnCursor(GLFWwindow* w, double x, double y) {
        Impl* impl = ImplOf(w);
        if (!impl || !impl->pressed || !impl->owner->onPointer) return;
        PointerEvent e;
        e.kind = PointerEvent::Kind::Move;
        e.position = impl->ToFramebuffer(x, y);
        impl->owner->onPointer(e);
    }

    static void OnKey(GLFWwindow* w, int key, int, int action, int) {
        Impl* impl = ImplOf(w);
        if (!impl || action == GLFW_REPEAT || !impl->owner->onKey) return;
        const Key k = KeyOf(key);
        if (k != Key::Unknown) impl->owner->onKey(k, action == GLFW_PRESS);
    }

    static void OnFocus(GLFWwindow* w, int focused) {
        Impl* impl = ImplOf(w);
        if (!impl) return;
        if (!focused && impl->pressed) {  // a stroke cut short by losing focus ends where the pointer was
            impl->pressed = false;
            if (impl->owner->onPointer) {
                double x = 0, y = 0;
                glfwGetCursorPos(w, &x, &y);
                impl->owner->onPointer({PointerEvent::Kind::Up, impl->ToFramebuffer(x, y)});
            }
        }
        if (impl->owner->onFocus) impl->owner->onFocus(focused != 0);
    }

#ifdef __EMSCRIPTEN__
    long finger = -1;  // the touch that drives the pointer: the first finger down, until it lifts

    void Emit(PointerEvent::Kind kind, Vector2 at) {
        if (owner->onPointer) owner->onPointer({kind, at});
    }

    // A position in CSS pixels from the canvas's top-left corner, in framebuffer pixels from its bottom-left.
    static Vector2 FromPage(double x, double y) {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        int w = 0, h = 0;
        emscripten_get_canvas_element_size(kCanvas, &w, &h);
        const double sx = cssW > 0 ? w / cssW : 1.0, sy = cssH > 0 ? h / cssH : 1.0;
        return {static_cast<float>(x * sx), static_cast<float>(h - y * sy)};
    }

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
        Impl* impl = static_cast<Impl*>(user);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            const Vector2 at = FromPage(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                if (impl->pressed) continue;  // further fingers neither swipe nor tap
                impl->finger = t.identifier;
                impl->pressed = true;
                impl->Emit(PointerEvent::Kind::Down, at);
            } else if (impl->pressed && t.identifier == impl->finger) {
                if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                    impl->Emit(PointerEvent::Kind::Move, at);
                } else {  // touchend, or touchcancel when the browser takes the touch over
                    impl->finger = -1;
                    impl->pressed = false;
                    impl->Emit(PointerEvent::Kind::Up, at);
                }
            }
        }
        return EM_TRUE;  // handled: the page neither scrolls nor zooms, nor makes mouse events up from it
    }

    // A mouse (a desktop browser): presses on the canvas; moves and the release anywhere on the page, which
    // the canvas fills from its top-left corner.
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
        Impl* impl = static_cast<Impl*>(user);
        if (e->button != 0 || impl->finger >= 0) return EM_FALSE;
        const Vector2 at = FromPage(static_cast<double>(e->clientX), static_cast<double>(e->clientY));
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && !impl->pressed) {
            impl->pressed = true;
            impl->Emit(PointerEvent::Kind::Down, at);
        } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && impl->pressed) {
            impl->Emit(PointerEvent::Kind::Move, at);
        } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && impl->pressed) {
            impl->pressed = false;
            impl->Emit(PointerEvent::Kind::Up, at);
        } else {
            return EM_FALSE;
        }
        return EM_TRUE;
    }

    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
        Impl* impl = static_cast<Impl*>(user);
        if (e->hidden && impl->pressed) {  // a stroke cut short by the page going away is not a tap
            impl->pressed = false;
            impl->finger = -1;
        }
        if (impl->owner->onFocus) impl->owner->onFocus(!e->hidden);
        return EM_FALSE;
    }

    // The canvas's touches and presses, the page's mouse moves and releases, and its visibility; `on` false
    // removes them again.
    void ListenToPage(bool on = true) {
        void* self = on ? this : nullptr;
        const auto touch = on ? OnTouch : nullptr;
        const auto mouse = on ? OnMouse : nullptr;
        emscripten_set_touchstart_callback(kCanvas, self, EM_TRUE, touch);
        emscripten_set_touchmove_callback(kCanvas, self, EM_TRUE, touch);
        emscripten_set_touchend_callback(kCanvas, self, EM_TRUE, touch);
        emscripten_set_touchcancel_callback(kCanvas, self, EM_TRUE, touch);
        emscripten_set_mousedown_callback(kCanvas, self, EM_TRUE, mouse);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, mouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, mouse);
        emscripten_set_visibilitychange_callback(self, EM_TRUE, on ? OnVisibility : nullptr);
    }
#endif
};

namespace {

GLFWwindow* TryCreate(const WindowOptions& o, int contextApi) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, contextApi);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, o.resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_VISIBLE, o.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);  // without multisampling the renderer draws straight into the window
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);
    return glfwCreateWindow(o.width, o.height, o.title.c_str(), nullptr, nullptr);
}

}  // namespace

Window::Window() : impl_(std::make_unique<Impl>()) { impl_->owner = this; }

Window::~Window() {
#ifdef __EMSCRIPTEN__
    if (impl_->window) impl_->ListenToPage(false);
#endif
    if (impl_->window) glfwDestroyWindow(impl_->window);
    if (impl_->initialised) glfwTerminate();
}

bool Window::DisplayAvailable() {
#ifdef __EMSCRIPTEN__
    return true;  // the page is the display
#endif
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool Window::Open(const WindowOptions& options, std::string& error) {
    lastGlfwError.clear();
    if (!impl_->initialised) {
        glfwSetErrorCallback(OnGlfwError);  // failures are reported through the return value
        if (!glfwInit()) {
            error = GlfwFailure("the window system cannot be started");
            return false;
        }
        impl_->initialised = true;
    }
    // The window system's own context API first (GLX on X11): Mesa presents through it faster than through
    // EGL, a quarter of a software-rendered frame at 1280x720. EGL where the native API has no ES context.
#ifdef __EMSCRIPTEN__
    // The canvas's size comes from the page, not from the options.
    WindowOptions sized = options;
    const Vector2Int canvas = FitCanvas();
    sized.width = canvas.x;
    sized.height = canvas.y;
    impl_->window = TryCreate(sized, GLFW_NATIVE_CONTEXT_API);
#else
    impl_->window = TryCreate(options, GLFW_NATIVE_CONTEXT_API);
    if (!impl_->window) impl_->window = TryCreate(options, GLFW_EGL_CONTEXT_API);
#endif
    if (!impl_->window) {
        error = "no OpenGL ES 3.0 window: " + GlfwFailure("unknown reason");
        return false;
    }
    glfwSetWindowUserPointer(impl_->window, impl_.get());
    glfwMakeContextCurrent(impl_->window);
    glfwSetKeyCallback(impl_->window, Impl::OnKey);
#ifdef __EMSCRIPTEN__
    impl_->ListenToPage();  // the page paces the frames: no swap interval to set
#else
    glfwSwapInterval(options.swapInterval);
    glfwSetMouseButtonCallback(impl_->window, Impl::OnMouseButton);
    glfwSetCursorPosCallback(impl_->window, Impl::OnCursor);
    glfwSetWindowFocusCallback(impl_->window, Impl::OnFocus);
#endif
    impl_->startTime = glfwGetTime();
    return true;
}

bool Window::IsOpen() const { return impl_->window != nullptr; }
bool Window::ShouldClose() const { return !impl_->window || glfwWindowShouldClose(impl_->window); }
void Window::RequestClose() {
    if (impl_->window) glfwSetWindowShouldClose(impl_->window, GLFW_TRUE);
}
#ifdef __EMSCRIPTEN__
// The page delivers its events between frames by itself; polling only follows the canvas's size, and the
// browser, not a wait, paces the loop.
void Window::PollEvents() {
    if (impl_->window) FitCanvas();
}
void Window::WaitEvents(double) { PollEvents(); }
#else
void Window::PollEvents() { glfwPollEvents(); }
void Window::WaitEvents(double timeoutSeconds) {
    if (timeoutSeconds > 0)
        glfwWaitEventsTimeout(timeoutSeconds);
    else
        glfwPollEvents();
}
#endif
void Window::SwapBuffers() {
    if (impl_->window) glfwSwapBuffers(impl_->window);
}

Vector2Int Window::FramebufferSize() const {
    int w = 0, h = 0;
#ifdef __EMSCRIPTEN__
    if (impl_->window) emscripten_get_canvas_element_size(kCanvas, &w, &h);
#else
    if (impl_->window) glfwGetFramebufferSize(impl_->window, &w, &h);
#endif
    return {w, h};
}

float Window::PixelsPerPoint() const {
    if (!impl_->window) return 1.0f;
#ifdef __EMSCRIPTEN__
    return static_cast<float>(std::max(emscripten_get_device_pixel_ratio(), 1.0));
#else
    int ww = 0, wh = 0, fw = 0, fh = 0;
    glfwGetWindowSize(impl_->window, &ww, &wh);
    glfwGetFramebufferSize(impl_->window, &fw, &fh);
    return ww > 0 && fw > 0 ? static_cast<float>(fw) / static_cast<float>(ww) : 1.0f;
#endif
}

double Window::Time() const { return glfwGetTime() - impl_->startTime; }

bool Window::Focused() const {
#ifdef __EMSCRIPTEN__
    EmscriptenVisibilityChangeEvent page{};
    return impl_->window && emscripten_get_visibility_status(&page) == EMSCRIPTEN_RESULT_SUCCESS && !page.hidden;
#else
    return impl_->window && glfwGetWindowAttrib(impl_->window, GLFW_FOCUSED);
#endif
}

bool Window::TouchScreen() const {
#ifdef __EMSCRIPTEN__
    return EM_ASM_INT({ return (navigator.maxTouchPoints || 0) > 0 || 'ontouchstart' in window; }) != 0;
#else
    return false;
#endif
}

}  // namespace platform
