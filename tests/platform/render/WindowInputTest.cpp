// The window's keys as swipes: the number pad as a compass, and arrow chords making diagonals.
#include <gtest/gtest.h>

#include "platform/render/WindowInput.h"

namespace {

using platform::Key;
using platform::SwipeDirection;

TEST(WindowKeys, TheNumberPadIsLaidOutAsACompass) {
    struct Case {
        Key key;
        std::optional<SwipeDirection> direction;
    };
    // The digit row follows the same layout as the pad. The middle key has no direction, and
    // arrows give none here because ArrowDirection and ArrowChords handle them.
    const Case cases[] = {
        {Key::Pad8, SwipeDirection::North},
        {Key::Pad9, SwipeDirection::NorthEast},
        {Key::Pad6, SwipeDirection::East},
        {Key::Pad3, SwipeDirection::SouthEast},
        {Key::Pad2, SwipeDirection::South},
        {Key::Pad1, SwipeDirection::SouthWest},
        {Key::Pad4, SwipeDirection::West},
        {Key::Pad7, SwipeDirection::NorthWest},
        {Key::Pad5, std::nullopt},
        {Key::Digit8, SwipeDirection::North},
        {Key::Digit1, SwipeDirection::SouthWest},
        {Key::Up, std::nullopt},
        {Key::Escape, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::DigitDirection(c.key), c.direction) << static_cast<int>(c.key);
}

TEST(WindowKeys, ArrowSetsGiveTheirDirectionAndOppositesCancel) {
    // The arguments are up, down, left and right, in that order.
    EXPECT_EQ(platform::ArrowDirection(true, false, false, false), SwipeDirection::North);
    EXPECT_EQ(platform::ArrowDirection(true, false, false, true), SwipeDirection::NorthEast);
    EXPECT_EQ(platform::ArrowDirection(false, true, true, false), SwipeDirection::SouthWest);
    // Up and down cancel each other, leaving right alone to decide.
    EXPECT_EQ(platform::ArrowDirection(true, true, false, true), SwipeDirection::East);
    EXPECT_EQ(platform::ArrowDirection(true, true, false, false), std::nullopt);
    EXPECT_EQ(platform::ArrowDirection(false, false, false, false), std::nullopt);
}

TEST(WindowKeys, OneArrowWaitsForItsWindowThenSwipesOnce) {
    platform::ArrowChords chords;
    EXPECT_EQ(chords.Press(Key::Left, 1.0), std::nullopt);
    // Poll takes the current time from the caller, so the test steps through the window without
    // waiting.
    EXPECT_EQ(chords.Poll(1.0 + chords.window / 2), std::nullopt) << "still open to a partner";
    // The window's end is inclusive: exactly one window after the press, the lone arrow is given
    // out.
    EXPECT_EQ(chords.Poll(1.0 + chords.window), SwipeDirection::West);
    EXPECT_EQ(chords.Poll(2.0), std::nullopt) << "emitted once";
}

TEST(WindowKeys, TwoArrowsTogetherMakeADiagonalAtOnce) {
    platform::ArrowChords chords;
    EXPECT_EQ(chords.Press(Key::Up, 1.0), std::nullopt);
    // The second press, 0.02 s after the first, returns the diagonal itself; no Poll is needed to
    // collect it.
    EXPECT_EQ(chords.Press(Key::Right, 1.02), SwipeDirection::NorthEast);
    // Had the first arrow stayed pending, this late Poll would add a stray straight swipe after
    // the diagonal.
    EXPECT_EQ(chords.Poll(5.0), std::nullopt) << "the chord is spent";
    // Released and pressed again: a new chord of its own.
    chords.Release(Key::Up);
    chords.Release(Key::Right);
    EXPECT_EQ(chords.Press(Key::Down, 6.0), std::nullopt);
    EXPECT_EQ(chords.Poll(6.0 + chords.window), SwipeDirection::South);
}

TEST(WindowKeys, AnArrowHeldDownJoinsEachNewPress) {
    platform::ArrowChords chords;
    chords.Press(Key::Up, 1.0);
    // Giving out the swipe does not forget the key: Up still counts as held until its Release.
    EXPECT_EQ(chords.Poll(1.1), SwipeDirection::North);
    // Up stays down; each tap of Left is a north-west swipe.
    EXPECT_EQ(chords.Press(Key::Left, 2.0), SwipeDirection::NorthWest);
    chords.Release(Key::Left);
    EXPECT_EQ(chords.Press(Key::Left, 3.0), SwipeDirection::NorthWest);
    chords.Release(Key::Left);
    chords.Release(Key::Up);
    // With Up released, Left no longer has a partner and is back to waiting out its window before
    // it swipes west.
    chords.Press(Key::Left, 4.0);
    EXPECT_EQ(chords.Poll(4.1), SwipeDirection::West);
}

TEST(WindowKeys, OppositeArrowsTogetherSwipeNowhere) {
    platform::ArrowChords chords;
    chords.Press(Key::Left, 1.0);
    chords.Press(Key::Right, 1.01);
    EXPECT_EQ(chords.Poll(1.1), std::nullopt);
    // The cancelled pair must also be cleared, not just give no direction, or the chord would
    // remain open with both keys down.
    EXPECT_FALSE(chords.Pending());
}

}  // namespace
