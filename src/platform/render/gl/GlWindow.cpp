// The window on GLFW: an OpenGL ES 3.0 context (EGL first, the native context API as a fallback), and the
// mouse, keyboard and focus events turned into the engine's pointer events and keys.
#include <GLFW/glfw3.h>

#include <cstdlib>

#include "platform/render/Window.h"

namespace platform {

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
            case GLFW_KEY_UP: return Key::Up;
            case GLFW_KEY_DOWN: return Key::Down;
            case GLFW_KEY_LEFT: return Key::Left;
            case GLFW_KEY_RIGHT: return Key::Right;
            case GLFW_KEY_ESCAPE: return Key::Escape;
            case GLFW_KEY_ENTER:
            case GLFW_KEY_KP_ENTER: return Key::Enter;
            case GLFW_KEY_SPACE: return Key::Space;
            case GLFW_KEY_F12: return Key::F12;
            default: break;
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
    if (impl_->window) glfwDestroyWindow(impl_->window);
    if (impl_->initialised) glfwTerminate();
}

bool Window::DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool Window::Open(const WindowOptions& options, std::string& error) {
    if (!impl_->initialised) {
        glfwSetErrorCallback(nullptr);  // failures are reported through the return value
        if (!glfwInit()) {
            const char* description = nullptr;
            glfwGetError(&description);
            error = description ? description : "the window system cannot be started";
            return false;
        }
        impl_->initialised = true;
    }
    // The window system's own context API first (GLX on X11): Mesa presents through it faster than through
    // EGL, a quarter of a software-rendered frame at 1280x720. EGL where the native API has no ES context.
    impl_->window = TryCreate(options, GLFW_NATIVE_CONTEXT_API);
    if (!impl_->window) impl_->window = TryCreate(options, GLFW_EGL_CONTEXT_API);
    if (!impl_->window) {
        const char* description = nullptr;
        glfwGetError(&description);
        error = std::string("no OpenGL ES 3.0 window: ") + (description ? description : "unknown reason");
        return false;
    }
    glfwSetWindowUserPointer(impl_->window, impl_.get());
    glfwMakeContextCurrent(impl_->window);
    glfwSwapInterval(options.swapInterval);
    glfwSetMouseButtonCallback(impl_->window, Impl::OnMouseButton);
    glfwSetCursorPosCallback(impl_->window, Impl::OnCursor);
    glfwSetKeyCallback(impl_->window, Impl::OnKey);
    glfwSetWindowFocusCallback(impl_->window, Impl::OnFocus);
    impl_->startTime = glfwGetTime();
    return true;
}

bool Window::IsOpen() const { return impl_->window != nullptr; }
bool Window::ShouldClose() const { return !impl_->window || glfwWindowShouldClose(impl_->window); }
void Window::RequestClose() {
    if (impl_->window) glfwSetWindowShouldClose(impl_->window, GLFW_TRUE);
}
void Window::PollEvents() { glfwPollEvents(); }
void Window::WaitEvents(double timeoutSeconds) {
    if (timeoutSeconds > 0) glfwWaitEventsTimeout(timeoutSeconds);
    else glfwPollEvents();
}
void Window::SwapBuffers() {
    if (impl_->window) glfwSwapBuffers(impl_->window);
}

Vector2Int Window::FramebufferSize() const {
    int w = 0, h = 0;
    if (impl_->window) glfwGetFramebufferSize(impl_->window, &w, &h);
    return {w, h};
}

double Window::Time() const { return glfwGetTime() - impl_->startTime; }

bool Window::Focused() const { return impl_->window && glfwGetWindowAttrib(impl_->window, GLFW_FOCUSED); }

}  // namespace platform
