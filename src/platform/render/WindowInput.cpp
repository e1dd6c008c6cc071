// Key-to-swipe mapping of the window program.
#include "platform/render/WindowInput.h"

namespace platform {
namespace {

// This order (up, down, left, right) indexes held_ and inChord_ and matches ArrowDirection's
// parameters; change them together.
int ArrowIndex(Key k) {
    switch (k) {
        case Key::Up:
            return 0;
        case Key::Down:
            return 1;
        case Key::Left:
            return 2;
        case Key::Right:
            return 3;
        default:
            return -1;
    }
}

}  // namespace

// Digits point as they lie on a number pad, 8 being north. 5 and keys that are no digit give
// nullopt. The subtraction relies on each digit range being consecutive in Key.
std::optional<SwipeDirection> DigitDirection(Key key) {
    int digit = 0;
    if (key >= Key::Pad1 && key <= Key::Pad9)
        digit = static_cast<int>(key) - static_cast<int>(Key::Pad1) + 1;
    else if (key >= Key::Digit1 && key <= Key::Digit9)
        digit = static_cast<int>(key) - static_cast<int>(Key::Digit1) + 1;
    switch (digit) {
        case 8:
            return SwipeDirection::North;
        case 9:
            return SwipeDirection::NorthEast;
        case 6:
            return SwipeDirection::East;
        case 3:
            return SwipeDirection::SouthEast;
        case 2:
            return SwipeDirection::South;
        case 1:
            return SwipeDirection::SouthWest;
        case 4:
            return SwipeDirection::West;
        case 7:
            return SwipeDirection::NorthWest;
        default:
            return std::nullopt;
    }
}

std::optional<SwipeDirection> ArrowDirection(bool up, bool down, bool left, bool right) {
    // Opposite arrows cancel: up, down and right together give (1, 0).
    const int y = (up ? 1 : 0) - (down ? 1 : 0);
    const int x = (right ? 1 : 0) - (left ? 1 : 0);
    if (x == 0 && y == 0) return std::nullopt;
    return ClassifySwipe(Vector2{static_cast<float>(x), static_cast<float>(y)});
}

// The first arrow opens a chord and returns nothing; a second one across it completes a diagonal
// and is answered at once. A lone arrow is answered by Poll.
std::optional<SwipeDirection> ArrowChords::Press(Key arrow, double now) {
    const int i = ArrowIndex(arrow);
    if (i < 0) return std::nullopt;
    held_[i] = true;
    if (!pending_) {
        pending_ = true;
        start_ = now;
        // Arrows already held when a new one goes down belong to its chord (hold Up, tap Right: NE each tap).
        for (int k = 0; k < 4; ++k) inChord_[k] = held_[k];
    }
    inChord_[i] = true;
    // Both arrows of an axis cancel, so that axis does not count towards a diagonal.
    const bool vertical = inChord_[0] != inChord_[1];
    const bool horizontal = inChord_[2] != inChord_[3];
    if (vertical && horizontal) return Emit();
    return std::nullopt;
}

// Leaves inChord_ alone, so an arrow tapped and let go before the deadline still counts.
void ArrowChords::Release(Key arrow) {
    const int i = ArrowIndex(arrow);
    if (i >= 0) held_[i] = false;
}

std::optional<SwipeDirection> ArrowChords::Poll(double now) {
    if (!pending_ || now < Deadline()) return std::nullopt;
    return Emit();
}

std::optional<SwipeDirection> ArrowChords::Emit() {
    // Closes the chord so that it is answered once; the next press starts another from the arrows
    // still held.
    pending_ = false;
    return ArrowDirection(inChord_[0], inChord_[1], inChord_[2], inChord_[3]);
}

}  // namespace platform
