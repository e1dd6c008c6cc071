// Ref<T>: the one way one engine object holds another. It reads as empty once its target is destroyed.
#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Object.h"

namespace platform {

Object* ResolveHandle(const ObjectHandle& handle);  // nullptr when the object is gone or from another world
std::string ReadableTypeName(const std::type_info& type);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->Handle() : ObjectHandle{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // The target, or nullptr when unset or destroyed. Valid until the end of the current frame.
    T* Get() const {
        if (handle_.IsNull()) return nullptr;
        Object* object = ResolveHandle(handle_);
        return object ? static_cast<T*>(object) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }

    // Checked access: throws MissingReferenceError when the reference is empty.
    T& operator*() const { return Checked(); }
    T* operator->() const { return &Checked(); }

    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { handle_ = {}; }
    const ObjectHandle& Handle() const { return handle_; }

private:
    T& Checked() const {
        T* target = Get();
        if (!target) {
            throw MissingReferenceError("a reference to " + ReadableTypeName(typeid(T)) +
                                        (handle_.IsNull() ? " was never set" : " points to a destroyed object"));
        }
        return *target;
    }
    ObjectHandle handle_{};
};

}  // namespace platform
