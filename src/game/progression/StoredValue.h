// The read and write rules of a stored property: a record field mirrored by one key of the save store.
// Read: the stored value when the key exists (copied into the field), otherwise the field's value, which is
// saved under the key first. Write: set the field and save at once. Nothing is cached; every read asks.
#pragma once

#include <string>

#include "game/shared/Enums.h"

namespace Torvane {

int32_t ReadStored(const std::string& key, int32_t& field);
bool ReadStored(const std::string& key, bool& field);
UnlockType ReadStored(const std::string& key, UnlockType& field);

void WriteStored(const std::string& key, int32_t& field, int32_t value);
void WriteStored(const std::string& key, bool& field, bool value);
void WriteStored(const std::string& key, UnlockType& field, UnlockType value);

}  // namespace Torvane
