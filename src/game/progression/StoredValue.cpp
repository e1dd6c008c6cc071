// The read and write rules of stored properties, and the guard that keeps a damaged value out of play.
#include "game/progression/StoredValue.h"

#include "platform/app/App.h"
#include "platform/core/Log.h"

namespace Torvane {
namespace {

platform::SaveStore& Store() { return platform::CurrentSaveStore(); }

}  // namespace

namespace {

// The read rule for every type: the stored value; else, when nothing is stored, the field's value stored first;
// else (stored but unreadable as T) the field's value, leaving the store as it is.
template <class T, class Load, class Save>
T ReadRule(const std::string& key, T& field, Load load, Save save) {
    auto& store = Store();
    if (const std::optional<T> v = load(store)) return field = *v;
    if (!store.HasKey(key)) save(store);
    return field;
}

}  // namespace

int32_t ReadStored(const std::string& key, int32_t& field) {
    return ReadRule(
        key, field, [&](platform::SaveStore& s) { return s.LoadInt(key); },
        [&](platform::SaveStore& s) { s.SaveInt(key, field); });
}

bool ReadStored(const std::string& key, bool& field) {
    return ReadRule(
        key, field, [&](platform::SaveStore& s) { return s.LoadBool(key); },
        [&](platform::SaveStore& s) { s.SaveBool(key, field); });
}

UnlockType ReadStored(const std::string& key, UnlockType& field) {
    return ReadRule(
        key, field, [&](platform::SaveStore& s) { return s.LoadEnum<UnlockType>(key); },
        [&](platform::SaveStore& s) { s.SaveEnum(key, field); });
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

int32_t GuardedStoredInt::Read(const std::string& key, int32_t& field, const Rule& accepts, const Safe& safeOf) {
    if (!authored_) authored_ = field;
    const auto safe = [&](int32_t authored) { return safeOf ? safeOf(authored) : authored; };
    auto& store = Store();
    const std::optional<int32_t> stored = store.LoadInt(key);
    if (!stored) {
        if (!store.HasKey(key)) {
            store.SaveInt(key, field);
            return field;
        }
        return field = safe(*authored_);  // unreadable as a whole number: the store has logged it
    }
    // The game's own last write is trusted: the level advance writes one past the last level, reads it back
    // and only then wraps to the first.
    if (accepts(*stored) || stored == written_) {
        reported_.reset();
        return field = *stored;
    }
    const int32_t used = safe(*authored_);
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
