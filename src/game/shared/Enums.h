// The game's enumerations, stored and compared by their integer values.
#pragma once

#include <cstdint>

#include "platform/save/SaveStore.h"

namespace Torvane {

enum class Sex : int32_t { male = 0, female = 1 };
enum class UnlockType : int32_t { Level = 0, Ad = 1 };
enum class ItemType : int32_t { Skin = 0, Weapon = 1 };

void RegisterEnums();  // with the content loader, by value name

}  // namespace Torvane

template <>
struct platform::EnumName<Torvane::UnlockType> {
    static constexpr const char* value = "UnlockType";
};
