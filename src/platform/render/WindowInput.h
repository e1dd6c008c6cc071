// The window's keys as game input: number-pad digits and arrow keys become the eight swipe directions, with
// two arrows pressed together making a diagonal. Window-system free, so it is tested without a display.
#pragma once

#include <optional>

#include "platform/input/Swipe.h"

namespace platform {

// The keys the window reports; everything else arrives as Unknown.
enum class Key {
    Unknown,
    Up,
    Down,
    Left,
    Right,
    Escape,
    Enter,
    Space,
    F12,
    Pad1,
    Pad2,
    Pad3,
    Pad4,
    Pad5,
    Pad6,
    Pad7,
    Pad8,
    Pad9,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
};

// The compass direction of a number-pad digit as laid out on the pad (8 = N, 9 = NE, 6 = E, ... 7 = NW);
// nullopt for 5 and for anything that is not a digit key (pad or top row).
std::optional<SwipeDirection> DigitDirection(Key key);

// The direction of a set of arrows; opposite arrows cancel, nullopt when nothing is left.
std::optional<SwipeDirection> ArrowDirection(bool up, bool down, bool left, bool right);

// Collects arrow presses into chords: the first press opens a short window, arrows pressed in it (and arrows
// still held) join, and the chord is emitted when it turns diagonal or when the window closes.
class ArrowChords {
public:
    double window = 0.06;  // seconds the first press waits for a partner

    // A press (not a key repeat). Returns the swipe at once when the chord is complete.
    std::optional<SwipeDirection> Press(Key arrow, double now);
    void Release(Key arrow);
    // The chord whose window has closed by `now`, once.
    std::optional<SwipeDirection> Poll(double now);
    bool Pending() const { return pending_; }
    double Deadline() const { return start_ + window; }  // when a pending chord is emitted

private:
    std::optional<SwipeDirection> Emit();
    bool held_[4] = {};  // up, down, left, right
    bool inChord_[4] = {};
    bool pending_ = false;
    double start_ = 0;
};

}  // namespace platform
