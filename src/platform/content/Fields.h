// Authored fields: each class declares its fields once (name, member, optional authoring range) in a static
// Describe function, and that declaration serves loading, saving and validation. The default of a field is its
// member initializer.
//
//   void Weapon::Describe(platform::TypeBuilder<Weapon>& t) {
//       t.Field("hitInterval", &Weapon::hitInterval).Range(0, 2);
//       t.Operation("IOnActivateWeapon", &Weapon::IOnActivateWeapon);
//   }
//   platform::RegisterComponent<Weapon>("Weapon");
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/content/Assets.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentFile.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"
#include "platform/core/World.h"

namespace platform {

// State of one read: the file, the JSON path of the value being read, and references that are resolved
// once the whole hierarchy exists.
class ReadContext {
public:
    ReadContext(std::string file, AssetDatabase* assets) : file_(std::move(file)), assets_(assets) {}

    const std::string& file() const { return file_; }
    AssetDatabase* assets() const { return assets_; }
    std::string Path() const;  // JSON pointer of the value being read
    [[noreturn]] void Fail(const std::string& problem) const { throw ContentError(file_, Path(), problem); }

    // Pushes a path segment for the lifetime of the scope object.
    class Scope {
    public:
        Scope(ReadContext& ctx, std::string segment) : ctx_(ctx) { ctx_.segments_.push_back(std::move(segment)); }
        Scope(ReadContext& ctx, size_t index) : Scope(ctx, std::to_string(index)) {}
        ~Scope() { ctx_.segments_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& ctx_;
    };

    // Object references are paths of object names. In a template they start at the template's root ("" or "."
    // is the root itself); in a scene they start at the scene's roots.
    using Resolver = std::function<void(GameObject* target, const ReadContext& ctx)>;
    void DeferReference(std::string objectPath, Resolver resolver);
    // Resolves against scopeRoot (a template copy) or, when it is null, the roots of `world`. Throws
    // ContentError for a path that names nothing.
    void ResolveReferences(Transform* scopeRoot, World* world = nullptr);
    bool dryRun = false;  // validation only: references are checked, nothing else happens

private:
    struct Pending {
        std::string objectPath;
        std::vector<std::string> segments;
        Resolver resolver;
    };
    std::string file_;
    AssetDatabase* assets_;
    std::vector<std::string> segments_;
    std::vector<Pending> pending_;
};

// How one C++ type is read from and written to JSON: Read(value, out, ctx) fails through ctx on a value of
// the wrong kind; Write(value, out) sets `out`. The codecs of this header reach the JSON only through the
// functions declared with them, so a class that declares its fields needs <nlohmann/json_fwd.hpp> alone.
template <class T, class Enable = void>
struct FieldCodec;

const char* JsonKind(const nlohmann::ordered_json& value);
double ShortestDecimal(double value, size_t bytes);  // bytes: 4 for float, 8 for double
inline double Short(float v) { return ShortestDecimal(v, sizeof(float)); }

// A whole number from min to max, both included; anything else fails naming the number. JSON numbers beyond 64
// bits arrive as unsigned or as floats, so they are refused here rather than cut.
int64_t ReadWholeNumber(const nlohmann::ordered_json& v, int64_t min, int64_t max, ReadContext& ctx);
// A number that is finite in a float (or a double, with `isFloat` false); 1e308 is too large for a float.
double ReadFiniteNumber(const nlohmann::ordered_json& v, bool isFloat, ReadContext& ctx);
// The text of a path (an object path, an asset path: `what` names it in the error); nullopt for null.
std::optional<std::string> ReadPath(const nlohmann::ordered_json& v, const char* what, ReadContext& ctx);
// A value of the enumeration registered for `type`, authored by its name or its number.
int ReadEnumValue(const nlohmann::ordered_json& v, std::type_index type, ReadContext& ctx);
// The number of elements of a list, failing for anything else; ListElement(v, i) is its element i.
size_t ReadListSize(const nlohmann::ordered_json& v, ReadContext& ctx);
const nlohmann::ordered_json& ListElement(const nlohmann::ordered_json& v, size_t i);
// Reads a record registered as `type` (nullptr: not registered, which fails naming `recordName`).
void ReadRecord(const TypeInfo* type, const char* recordName, void* object, const nlohmann::ordered_json& v,
                ReadContext& ctx);
void WriteRecord(const TypeInfo* type, const void* object, nlohmann::ordered_json& out);  // {} when unregistered

void WriteNull(nlohmann::ordered_json& out);
void WriteWholeNumber(int64_t v, nlohmann::ordered_json& out);
void WriteNumber(double v, nlohmann::ordered_json& out);
void WriteString(const std::string& v, nlohmann::ordered_json& out);
void WriteEnumValue(int v, std::type_index type, nlohmann::ordered_json& out);  // its name when it has one
void WriteEmptyList(nlohmann::ordered_json& out);
nlohmann::ordered_json& AppendElement(nlohmann::ordered_json& list);  // a new null element at the end

template <>
struct FieldCodec<bool> {
    static void Read(const nlohmann::ordered_json& v, bool& out, ReadContext& ctx);
    static void Write(const bool& v, nlohmann::ordered_json& out);
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static_assert(sizeof(T) < sizeof(int64_t) || std::is_signed_v<T>, "64-bit unsigned fields are not read");
    static void Read(const nlohmann::ordered_json& v, T& out, ReadContext& ctx) {
        out = static_cast<T>(ReadWholeNumber(v, static_cast<int64_t>(std::numeric_limits<T>::min()),
                                             static_cast<int64_t>(std::numeric_limits<T>::max()), ctx));
    }
    static void Write(const T& v, nlohmann::ordered_json& out) { WriteWholeNumber(static_cast<int64_t>(v), out); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const nlohmann::ordered_json& v, T& out, ReadContext& ctx) {
        out = static_cast<T>(ReadFiniteNumber(v, sizeof(T) < sizeof(double), ctx));
    }
    // The shortest decimal that reads back as the same float, so written files stay readable (0.12, not
    // 0.11999999731779099).
    static void Write(const T& v, nlohmann::ordered_json& out) {
        WriteNumber(ShortestDecimal(static_cast<double>(v), sizeof(T)), out);
    }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const nlohmann::ordered_json& v, std::string& out, ReadContext& ctx);
    static void Write(const std::string& v, nlohmann::ordered_json& out) { WriteString(v, out); }
};

// Fixed-size numeric arrays: vectors and colours.
void ReadFloats(const nlohmann::ordered_json& v, float* out, size_t count, ReadContext& ctx, bool allowShorter = false);

template <>
struct FieldCodec<Vector2> {
    static void Read(const nlohmann::ordered_json& v, Vector2& out, ReadContext& ctx) { ReadFloats(v, &out.x, 2, ctx); }
    static void Write(const Vector2& v, nlohmann::ordered_json& out);
};
template <>
struct FieldCodec<Vector3> {
    static void Read(const nlohmann::ordered_json& v, Vector3& out, ReadContext& ctx) { ReadFloats(v, &out.x, 3, ctx); }
    static void Write(const Vector3& v, nlohmann::ordered_json& out);
};
template <>
struct FieldCodec<Vector2Int> {
    static void Read(const nlohmann::ordered_json& v, Vector2Int& out, ReadContext& ctx);
    static void Write(const Vector2Int& v, nlohmann::ordered_json& out);
};
// Colours are [r, g, b] or [r, g, b, a] with channels 0 to 1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static void Read(const nlohmann::ordered_json& v, Color& out, ReadContext& ctx);
    static void Write(const Color& v, nlohmann::ordered_json& out);
};
// Rotations are authored as Euler angles in degrees.
template <>
struct FieldCodec<Quaternion> {
    static void Read(const nlohmann::ordered_json& v, Quaternion& out, ReadContext& ctx) {
        Vector3 e;
        ReadFloats(v, &e.x, 3, ctx);
        out = Quaternion::Euler(e);
    }
    static void Write(const Quaternion& q, nlohmann::ordered_json& out) {
        FieldCodec<Vector3>::Write(q.EulerAngles(), out);
    }
};

// The file must exist and pass the database's file check (media decode) when the content is read, so a misspelt
// path or a damaged model stops the program at start, not when the file is first used.
template <>
struct FieldCodec<ContentFile> {
    static void Read(const nlohmann::ordered_json& v, ContentFile& out, ReadContext& ctx);
    static void Write(const ContentFile& v, nlohmann::ordered_json& out);
};

// Enumerations registered with RegisterEnum: authored by value name (or by number).
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const nlohmann::ordered_json& v, E& out, ReadContext& ctx) {
        out = static_cast<E>(ReadEnumValue(v, typeid(E), ctx));
    }
    static void Write(const E& v, nlohmann::ordered_json& out) { WriteEnumValue(static_cast<int>(v), typeid(E), out); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const nlohmann::ordered_json& v, std::vector<T>& out, ReadContext& ctx) {
        // Sized first: deferred references point into the elements, which must not move afterwards.
        const size_t count = ReadListSize(v, ctx);
        out.clear();
        out.resize(count);
        for (size_t i = 0; i < count; ++i) {
            ReadContext::Scope scope(ctx, i);
            FieldCodec<T>::Read(ListElement(v, i), out[i], ctx);
        }
    }
    static void Write(const std::vector<T>& v, nlohmann::ordered_json& out) {
        WriteEmptyList(out);
        for (const auto& e : v) FieldCodec<T>::Write(e, AppendElement(out));
    }
};

GameObject* ResolveObjectPath(const std::string& path, Transform* scopeRoot, World* world);

// The object reached by a path, as the game object, its transform or one of its components.
template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(const nlohmann::ordered_json& v, Ref<T>& out, ReadContext& ctx) {
        out.Reset();
        std::optional<std::string> path = ReadPath(v, "an object path", ctx);
        if (!path) return;
        ctx.DeferReference(std::move(*path), [&out](GameObject* target, const ReadContext& c) {
            if constexpr (std::is_same_v<T, GameObject>) {
                out = Ref<T>(target);
            } else if constexpr (std::is_same_v<T, Transform>) {
                out = Ref<T>(&target->transform());
            } else {
                T* component = target->GetComponent<T>();
                if (!component)
                    c.Fail("the object '" + target->name() + "' has no " + ReadableTypeName(typeid(T)) + " component");
                out = Ref<T>(component);
            }
        });
    }
    static void Write(const Ref<T>& v, nlohmann::ordered_json& out) {
        const T* target = v.Get();
        if (!target)
            WriteNull(out);
        else if constexpr (std::is_same_v<T, GameObject>)
            WriteString(ObjectPathOf(*target), out);
        else
            WriteString(ObjectPathOf(target->gameObject()), out);
    }
};

template <class T>
struct FieldCodec<AssetRef<T>> {
    static void Read(const nlohmann::ordered_json& v, AssetRef<T>& out, ReadContext& ctx) {
        out = {};
        const std::optional<std::string> path = ReadPath(v, "an asset path", ctx);
        if (!path) return;
        if (!ctx.assets()) ctx.Fail("assets cannot be loaded here");
        try {
            out = AssetRef<T>(*path, ctx.assets()->Load<T>(*path));
        } catch (const ContentError& e) {
            if (e.file() == *path && e.jsonPath().empty()) ctx.Fail("the asset '" + *path + "': " + e.problem());
            throw;
        }
    }
    static void Write(const AssetRef<T>& v, nlohmann::ordered_json& out) {
        if (!v)
            WriteNull(out);
        else
            WriteString(v.path(), out);
    }
};

// Fails unless `index` (a whole number) is a position in content/build.json (checked only when the context has
// assets).
void CheckBuildIndex(const nlohmann::ordered_json& index, ReadContext& ctx);

// Reads every field present in `fields` into the object; unknown names and out-of-range values are errors.
void ReadFields(const TypeInfo& type, void* object, const nlohmann::ordered_json& fields, ReadContext& ctx);
// Every field of the object, in declaration order, base first.
void WriteFields(const TypeInfo& type, const void* object, nlohmann::ordered_json& out);
nlohmann::ordered_json WriteFields(const TypeInfo& type, const void* object);

// Plain records (structs) declared with a static Describe(RecordBuilder<T>&) and registered with RegisterRecord.
template <class T>
concept DescribedRecord = requires {
    T::kRecordName;
};

template <DescribedRecord T>
struct FieldCodec<T> {
    static void Read(const nlohmann::ordered_json& v, T& out, ReadContext& ctx) {
        ReadRecord(TypeRegistry::Get().Find<T>(), T::kRecordName, &out, v, ctx);
    }
    static void Write(const T& v, nlohmann::ordered_json& out) { WriteRecord(TypeRegistry::Get().Find<T>(), &v, out); }
};

// Declares the fields and operations of T.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // The member may belong to a base class of T (a record's shared part).
    template <class M, class Owner>
    requires std::is_base_of_v<Owner, T> TypeBuilder& Field(std::string name, M Owner::*member) {
        FieldInfo field;
        field.name = std::move(name);
        field.read = [member](void* object, const nlohmann::ordered_json& value, ReadContext& ctx) {
            FieldCodec<M>::Read(value, static_cast<T*>(object)->*member, ctx);
        };
        field.write = [member](const void* object, nlohmann::ordered_json& out) {
            FieldCodec<M>::Write(static_cast<const T*>(object)->*member, out);
        };
        info_.fields.push_back(std::move(field));
        return *this;
    }
    // Authoring range of the field declared last, both ends included.
    TypeBuilder& Range(double min, double max) {
        if (!info_.fields.empty()) info_.fields.back().range = std::make_pair(min, max);
        return *this;
    }
    // The field declared last (a whole number) is a build index: it must name a scene of build.json.
    TypeBuilder& BuildIndex() {
        if (info_.fields.empty()) return *this;
        FieldInfo& field = info_.fields.back();
        field.read = [read = std::move(field.read)](void* object, const nlohmann::ordered_json& value,
                                                    ReadContext& ctx) {
            read(object, value, ctx);
            CheckBuildIndex(value, ctx);
        };
        return *this;
    }

    TypeBuilder& Operation(std::string name, void (T::*fn)()) {
        return AddOperation(std::move(name), [fn](Component& c, const std::string&) { (Cast(c).*fn)(); });
    }
    TypeBuilder& Operation(std::string name, void (T::*fn)(const std::string&)) {
        return AddOperation(std::move(name), [fn](Component& c, const std::string& arg) { (Cast(c).*fn)(arg); });
    }
    TypeBuilder& Operation(std::string name, void (T::*fn)(std::string)) {
        return AddOperation(std::move(name), [fn](Component& c, const std::string& arg) { (Cast(c).*fn)(arg); });
    }
    TypeBuilder& Operation(std::string name, std::function<void(T&, const std::string&)> fn) {
        return AddOperation(std::move(name), [fn](Component& c, const std::string& arg) { fn(Cast(c), arg); });
    }

private:
    static T& Cast(Component& c) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T&>(c);
        else
            throw std::logic_error("records publish no operations");
    }
    TypeBuilder& AddOperation(std::string name, std::function<void(Component&, const std::string&)> call) {
        info_.operations.push_back({std::move(name), std::move(call)});
        return *this;
    }
    TypeInfo& info_;
};

template <class T>
using RecordBuilder = TypeBuilder<T>;

// Registers a component class under its content name. Base is the registered base class whose fields and
// operations it inherits (Component for none). Abstract classes get no factory.
template <class T, class Base = Component>
TypeInfo& RegisterComponent(std::string name) {
    TypeInfo& info = TypeRegistry::Get().Add(std::move(name), typeid(T));
    if (!info.fields.empty() || !info.operations.empty() || info.create) return info;  // registered before
    if constexpr (!std::is_same_v<Base, Component>) info.base = TypeRegistry::Get().Find<Base>();
    if constexpr (!std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    // &T::Update names Component's own member unless T or a base between overrides it.
    info.updates = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    TypeBuilder<T> builder(info);
    if constexpr (requires { T::Describe(builder); }) T::Describe(builder);
    return info;
}

template <class T>
TypeInfo& RegisterRecord() {
    TypeInfo& info = TypeRegistry::Get().Add(T::kRecordName, typeid(T));
    if (!info.fields.empty()) return info;
    TypeBuilder<T> builder(info);
    T::Describe(builder);
    return info;
}

template <class E>
void RegisterEnum(std::string name, std::vector<std::pair<std::string, int>> values) {
    EnumInfo& info = TypeRegistry::Get().AddEnum(std::move(name), typeid(E));
    info.values = std::move(values);
}

}  // namespace platform
