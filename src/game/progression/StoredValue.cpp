#include "game/progression/StoredValue.h"

#include "platform/app/App.h"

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
        if (auto v = store.LoadEnum<UnlockType>(key); v && (*v == UnlockType::Level || *v == UnlockType::Ad))
            return field = *v;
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

}  // namespace Torvane
