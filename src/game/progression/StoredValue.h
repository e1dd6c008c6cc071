// The read and write rules of a stored property: a record field mirrored by one key of the save store.
// Read: the stored value when the key exists (copied into the field), otherwise the field's value, which is
// saved under the key first. Write: set the field and save at once. Nothing is cached; every read asks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/shared/Enums.h"

namespace Torvane {

// A stored value the store cannot read as the property's type (another type, or what an older or edited store
// holds) reads as the field's value, the authored one unless the store was read before, and is left in place
// until the game next writes the key; the store logs it once.
int32_t ReadStored(const std::string& key, int32_t& field);
bool ReadStored(const std::string& key, bool& field);
// Keeps a stored value outside Level and Ad as it is (the shop shows it as "ERROR!").
UnlockType ReadStored(const std::string& key, UnlockType& field);

void WriteStored(const std::string& key, int32_t& field, int32_t value);
void WriteStored(const std::string& key, bool& field, bool value);
void WriteStored(const std::string& key, UnlockType& field, UnlockType value);

// A stored int32 that the game uses without a check of its own (a selection that indexes a list, the phase
// that indexes the phase row, coins, prices and the reward that are paid out, health and power that a fight
// needs). A stored value the rule refuses, as a damaged or edited save may hold, or one the store cannot read
// as a whole number, is read as a safe value instead: the authored one (the field's value before the first read
// or write) or one worked out from it. It is logged once per value, and stays in the store until the next write
// of the key replaces it, so a read never overwrites what the player's save holds. What the game itself wrote
// last through the property reads back as written.
class GuardedStoredInt {
public:
    using Rule = std::function<bool(int32_t)>;
    static bool NotNegative(int32_t value) { return value >= 0; }  // coins, prices, the reward
    static bool Positive(int32_t value) { return value >= 1; }     // health and power: a fight needs both
    // The safe value from the authored one: the authored one itself when none is given, a fixed one (Always), or
    // one worked out when it is needed (a selection falls back to a claimed record).
    using Safe = std::function<int32_t(int32_t authored)>;
    static Safe Always(int32_t value) {
        return [value](int32_t) { return value; };
    }
    int32_t Read(const std::string& key, int32_t& field, const Rule& accepts, const Safe& safe = {});
    void Write(const std::string& key, int32_t& field, int32_t value);

private:
    std::optional<int32_t> authored_;
    std::optional<int32_t> written_;   // the value last written through this property in this run
    std::optional<int32_t> reported_;  // the refused stored value already logged
};

}  // namespace Torvane
