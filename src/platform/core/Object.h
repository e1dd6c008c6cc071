// The base of every engine object (game objects and components) and the handle that names one.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// Names one engine object in one world. A handle whose object was destroyed never resolves again: the slot's
// generation moves on, and handles from an earlier world (an app restart) carry that world's serial.
struct ObjectHandle {
    uint32_t world = 0;
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectHandle&) const = default;
    constexpr bool IsNull() const { return world == 0; }
};

class Object {
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectHandle Handle() const { return handle_; }    // null until the world registers the object
    bool IsDestroying() const { return destroying_; }  // Destroy was called; it goes at the end of the frame

private:
    friend class World;
    ObjectHandle handle_{};
    bool destroying_ = false;
};

// Thrown when game code uses a reference that is empty: an authored reference that was never set, or whose
// target has been destroyed. The engine catches it at the callback boundary and logs it.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform
