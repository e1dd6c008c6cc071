// Run-time type information of components and records: the name content files use, the factory, the authored
// fields and the operations a class publishes by name.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

class Component;
class ReadContext;

// An operation that content (animation events, UI buttons) can call by name. The argument is the one string
// an animation event or a button carries; operations without a parameter ignore it.
struct OperationInfo {
    std::string name;
    std::function<void(Component&, const std::string& arg)> call;
};

// One authored field: loaded from content, written back by the authoring tools, checked against its range.
struct FieldInfo {
    std::string name;
    std::function<void(void* object, const nlohmann::ordered_json& value, ReadContext& ctx)> read;
    std::function<void(const void* object, nlohmann::ordered_json& out)> write;
    std::optional<std::pair<double, double>> range;  // authoring range, both ends included
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for records and abstract classes
    bool updates = true;                    // false for a component class that leaves Component::Update as it is
    std::vector<FieldInfo> fields;          // this class's own fields, in declaration order
    std::vector<OperationInfo> operations;  // this class's own operations

    const OperationInfo* FindOperation(std::string_view op) const;  // searches the base classes too
    const FieldInfo* FindField(std::string_view field) const;       // searches the base classes too
    bool IsA(const TypeInfo& other) const;                          // same type or derived from it
    template <class F>
    void ForEachField(F&& f) const {  // base class fields first
        if (base) base->ForEachField(f);
        for (const auto& field : fields) f(field);
    }
};

// An enumeration that content and the save store name: its type name and the names of its values.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    std::optional<int> ValueOf(std::string_view valueName) const;
    std::optional<std::string> NameOf(int value) const;
};

// Filled once at start by the registration functions of the engine and the game; read-only afterwards.
class TypeRegistry {
public:
    static TypeRegistry& Get();

    TypeInfo& Add(std::string name, std::type_index type);  // re-adding a name returns the existing entry
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <class T>
    const TypeInfo* Find() const {
        return Find(std::type_index(typeid(T)));
    }
    std::unique_ptr<Component> Create(std::string_view name) const;  // nullptr for unknown or abstract names

    EnumInfo& AddEnum(std::string name, std::type_index type);
    const EnumInfo* FindEnum(std::string_view name) const;
    const EnumInfo* FindEnum(std::type_index type) const;

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<std::unique_ptr<EnumInfo>> enums_;
    std::unordered_map<std::string, EnumInfo*> enumsByName_;
    std::unordered_map<std::type_index, EnumInfo*> enumsByType_;
};

}  // namespace platform
