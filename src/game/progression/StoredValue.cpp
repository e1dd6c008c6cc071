// The read and write rules of stored properties, and the guard that keeps a damaged value out of play.
#include "game/progression/StoredValue.h"

#include "platform/app/App.h"
#include "platform/core/Log.h"

namespace Torvane {
namespace {

platform::SaveStore& Store() { return platform::CurrentSaveStore(); }

}  // namespace

int32_t ReadStored(const std::string& key, int32_t& field) {
    auto& store = Store();
    if (store.HasInt(key)) {
        if (auto v = store.LoadInt(key)) return field = *v;
    }
    store.SaveInt(key, field);
    return field;
}

bool ReadStored(const std::string& key, bool& field) {
    auto& store = Store();
    if (store.HasBool(key)) {
        if (auto v = store.LoadBool(key)) return field = *v;
    }
    store.SaveBool(key, field);
    return field;
}

UnlockType ReadStored(const std::string& key, UnlockType& field) {
    auto& store = Store();
    if (store.HasEnum<UnlockType>(key)) {
        if (auto v = store.LoadEnum<UnlockType>(key)) return field = *v;
    }
    store.SaveEnum(key, field);
    return field;
}

void WriteStored(const std::string& key, int32_t& field, int32_t value) {
    field = value;
    Store().SaveInt(key, value);
}

void WriteStored(const std::string& key, bool& field, bool value) {
    field = value;
    Store().SaveBool(key, value);
}

void WriteStored(const std::string& key, UnlockType& field, UnlockType value) {
    field = value;
    Store().SaveEnum(key, value);
}

int32_t GuardedStoredInt::Read(const std::string& key, int32_t& field, const Rule& accepts,
                               std::optional<int32_t> safe) {
    if (!authored_) authored_ = field;
    auto& store = Store();
    const std::optional<int32_t> stored = store.HasInt(key) ? store.LoadInt(key) : std::nullopt;
    if (!stored) {
        store.SaveInt(key, field);
        return field;
    }
    // The game's own last write is trusted: the level advance writes one past the last level, reads it back
    // and only then wraps to the first.
    if (accepts(*stored) || stored == written_) {
        reported_.reset();
        return field = *stored;
    }
    const int32_t used = safe.value_or(*authored_);
    if (reported_ != stored) {
        platform::Log::Info("the save holds " + key + " = " + std::to_string(*stored) +
                            ", outside its range: read as " + std::to_string(used) + " until the key is next written");
        reported_ = stored;
    }
    return field = used;
}

void GuardedStoredInt::Write(const std::string& key, int32_t& field, int32_t value) {
    if (!authored_) authored_ = field;
    written_ = value;
    WriteStored(key, field, value);
}

}  // namespace Torvane
