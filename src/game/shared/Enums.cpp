/*
 * Maps the enumerators' names to numbers for the content loader; the numbers must match those in
 * the enum declarations.
 */
#include "game/shared/Enums.h"

#include "platform/content/Fields.h"

namespace Torvane {

void RegisterEnums() {
    platform::RegisterEnum<Sex>("Sex", {{"male", 0}, {"female", 1}});
    platform::RegisterEnum<UnlockType>("UnlockType", {{"Level", 0}, {"Ad", 1}});
    platform::RegisterEnum<ItemType>("ItemType", {{"Skin", 0}, {"Weapon", 1}});
}

}  // namespace Torvane
