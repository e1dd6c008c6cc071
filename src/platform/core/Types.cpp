// The type registry: lookups by content name and by C++ type.
#include "platform/core/Types.h"

#include "platform/core/Component.h"

namespace platform {

// Starts at the class itself and goes up through base, so an operation of a derived class hides
// one of the same name in a base. The result points into the operations vector, and adding to that
// vector can invalidate it.
const OperationInfo* TypeInfo::FindOperation(std::string_view op) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& o : t->operations)
            if (o.name == op) return &o;
    return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Compares addresses, so both sides must be the registry's own entries; a copied TypeInfo
    // would not match.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

std::optional<int> EnumInfo::ValueOf(std::string_view valueName) const {
    for (const auto& [n, v] : values)
        if (n == valueName) return v;
    return std::nullopt;
}

std::optional<std::string> EnumInfo::NameOf(int value) const {
    // When two names share a value, the one listed first is returned.
    for (const auto& [n, v] : values)
        if (v == value) return n;
    return std::nullopt;
}

TypeRegistry& TypeRegistry::Get() {
    // Built on the first call, so registration functions can use it without depending on the order
    // of static initialization.
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index type) {
    // The existing entry keeps its C++ type; the type passed with a repeated name is ignored.
    if (auto it = byName_.find(name); it != byName_.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cppType = type;
    // The maps hold raw pointers. These stay good while types_ grows, because the vector moves the
    // unique_ptrs and not the entries.
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    byName_[std::move(name)] = raw;
    byType_[type] = raw;
    return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::unique_ptr<Component> TypeRegistry::Create(std::string_view name) const {
    const TypeInfo* info = Find(name);
    // Covers both an unknown name and an entry without a factory, such as a record or an abstract
    // class.
    if (!info || !info->create) return nullptr;
    auto component = info->create();
    return component;
}

EnumInfo& TypeRegistry::AddEnum(std::string name, std::type_index type) {
    // As in Add, a repeated name returns the existing entry and ignores the type.
    if (auto it = enumsByName_.find(name); it != enumsByName_.end()) return *it->second;
    auto info = std::make_unique<EnumInfo>();
    info->name = name;
    EnumInfo* raw = info.get();
    enums_.push_back(std::move(info));
    enumsByName_[std::move(name)] = raw;
    enumsByType_[type] = raw;
    return *raw;
}

const EnumInfo* TypeRegistry::FindEnum(std::string_view name) const {
    auto it = enumsByName_.find(std::string(name));
    return it == enumsByName_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    auto it = enumsByType_.find(type);
    return it == enumsByType_.end() ? nullptr : it->second;
}

}  // namespace platform
