// Reading and writing authored fields, and the deferred resolution of object references.
#include "platform/content/Fields.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

namespace platform {

// Moves authored values between JSON and C++ objects, driven by the fields registered for each
// type. ReadFields looks up each JSON key and hands its value to that field's codec, which checks
// the kind and range before storing it; records come back through ReadFields, so nesting needs no
// code of its own. WriteFields walks the same registered fields the other way. A ReadContext
// travels with every read and keeps the stack of keys and indices leading to the current value,
// which places an error. References to objects are queued during the read and looked up when
// ResolveReferences is called, so the objects must exist by then.
std::string ReadContext::Path() const {
    std::string path;
    for (const auto& s : segments_) {
        path += '/';
        path += s;
    }
    return path;
}

// Keeps a copy of the current segments, because the scopes that pushed them are gone by the time
// the reference is resolved and a failure must still point at the field that named the object.
void ReadContext::DeferReference(std::string objectPath, Resolver resolver) {
    pending_.push_back({std::move(objectPath), segments_, std::move(resolver)});
}

void ReadContext::ResolveReferences(Transform* scopeRoot, World* world) {
    // The queue is emptied before the loop, so a resolver that defers another reference adds to
    // the new queue, which waits for the next call, and does not disturb this iteration.
    auto pending = std::move(pending_);
    pending_.clear();
    const auto saved = segments_;
    for (auto& p : pending) {
        // Puts the context back where the reference was read, for both the failure below and
        // whatever the resolver itself reports.
        segments_ = p.segments;
        GameObject* target = ResolveObjectPath(p.objectPath, scopeRoot, world);
        if (!target) Fail("no object is at the path '" + p.objectPath + "'");
        p.resolver(target, *this);
    }
    segments_ = saved;
}

// The phrases carry their article because they are placed after "found" in error messages. The
// JSON spelling decides between the two kinds of number: 3 is "a whole number", 3.0 is "a number".
const char* JsonKind(const nlohmann::ordered_json& value) {
    switch (value.type()) {
        case nlohmann::ordered_json::value_t::null:
            return "null";
        case nlohmann::ordered_json::value_t::boolean:
            return "a boolean";
        case nlohmann::ordered_json::value_t::number_integer:
        case nlohmann::ordered_json::value_t::number_unsigned:
            return "a whole number";
        case nlohmann::ordered_json::value_t::number_float:
            return "a number";
        case nlohmann::ordered_json::value_t::string:
            return "a string";
        case nlohmann::ordered_json::value_t::array:
            return "a list";
        case nlohmann::ordered_json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

// Finds the shortest decimal that still reads back as the same float. The float 0.1 widened to a
// double is 0.10000000149..., but one digit, "0.1", already converts back to it, so 0.1 is
// returned. Nine significant digits are enough for any finite float, which bounds the loop. Values
// of eight bytes or more pass through unchanged.
double ShortestDecimal(double value, size_t bytes) {
    if (bytes >= sizeof(double)) return value;
    const float f = static_cast<float>(value);
    char buffer[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buffer, nullptr) == f) break;
    }
    return std::strtod(buffer, nullptr);
}

int64_t ReadWholeNumber(const nlohmann::ordered_json& v, int64_t min, int64_t max, ReadContext& ctx) {
    if (!v.is_number_integer()) {
        // A whole number too large for 64 bits is parsed as a float; name it as what the author meant.
        const double d = v.is_number_float() ? v.get<double>() : 0.0;
        // Any other kind of value leaves d at 0, so with a range that includes 0 it gets the
        // message about kinds below. So does 2.5, or 3.0 when 3 is in range: a number written as a
        // float is refused even when it is whole.
        if (std::trunc(d) == d && (d < static_cast<double>(min) || d > static_cast<double>(max)))
            ctx.Fail("the number " + v.dump() + " does not fit (" + std::to_string(min) + " to " + std::to_string(max) +
                     ")");
        ctx.Fail(std::string("expected a whole number, found ") + JsonKind(v));
    }
    // The parser stores numbers without a minus sign as unsigned. Comparing those as uint64_t
    // keeps 9223372036854775808 from turning negative and slipping under max.
    const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(max)
                                             : v.get<int64_t>() >= min && v.get<int64_t>() <= max;
    if (!fits)
        ctx.Fail("the number " + v.dump() + " does not fit (" + std::to_string(min) + " to " + std::to_string(max) +
                 ")");
    return v.get<int64_t>();
}

double ReadFiniteNumber(const nlohmann::ordered_json& v, bool isFloat, ReadContext& ctx) {
    if (!v.is_number()) ctx.Fail(std::string("expected a number, found ") + JsonKind(v));
    const double d = v.get<double>();
    // A number such as 1e39 is finite as a double but above the largest float, about 3.4e38, so it
    // is refused here before a caller narrows it.
    const double limit =
        isFloat ? static_cast<double>(std::numeric_limits<float>::max()) : std::numeric_limits<double>::max();
    if (!std::isfinite(d) || std::fabs(d) > limit)
        ctx.Fail("the number " + v.dump() + " is too large for a " + (isFloat ? "float" : "double"));
    return d;
}

// With allowShorter, entries missing from the list leave their places in `out` untouched, so the
// caller fills in defaults first. Entries are stored one by one; when one fails, those before it
// are already written.
void ReadFloats(const nlohmann::ordered_json& v, float* out, size_t count, ReadContext& ctx, bool allowShorter) {
    if (!v.is_array() || v.size() > count || (!allowShorter && v.size() != count))
        ctx.Fail("expected a list of " + std::to_string(count) + " numbers, found " + JsonKind(v) +
                 (v.is_array() ? " of " + std::to_string(v.size()) : std::string()));
    for (size_t i = 0; i < v.size(); ++i) {
        ReadContext::Scope scope(ctx, i);
        out[i] = static_cast<float>(ReadFiniteNumber(v[i], true, ctx));
    }
}

void FieldCodec<Vector2Int>::Read(const nlohmann::ordered_json& v, Vector2Int& out, ReadContext& ctx) {
    // Fractions pass this check on purpose of the loop below: [1, 2.5] then fails in
    // ReadWholeNumber with the index 1 in the path.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        ctx.Fail(std::string("expected a list of 2 whole numbers, found ") + JsonKind(v));
    int32_t xy[2];
    for (size_t i = 0; i < 2; ++i) {
        ReadContext::Scope scope(ctx, i);
        xy[i] = static_cast<int32_t>(ReadWholeNumber(v[i], INT32_MIN, INT32_MAX, ctx));
    }
    out = {xy[0], xy[1]};
}

void FieldCodec<Color>::Read(const nlohmann::ordered_json& v, Color& out, ReadContext& ctx) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // Checking every digit first matters because std::stoi would accept a sign or a leading
        // space, and would stop quietly at the first bad character.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
            s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            ctx.Fail("expected a colour as \"#RRGGBB\" or \"#RRGGBBAA\", found '" + s + "'");
        // Each pair of hex digits becomes a share of 255: "#FF8000" gives 1, 128/255 (about 0.502)
        // and 0, with alpha 1 because no fourth pair is there.
        auto channel = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
        out = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
        return;
    }
    // Alpha starts at 1, so a list of three numbers is opaque. ReadFloats refuses a fifth entry,
    // and list values are stored as written, without scaling or clamping.
    float c[4] = {1, 1, 1, 1};
    if (!v.is_array() || v.size() < 3) ctx.Fail(std::string("expected a colour [r, g, b, a], found ") + JsonKind(v));
    ReadFloats(v, c, 4, ctx, true);
    out = {c[0], c[1], c[2], c[3]};
}

// A scope root confines the search: when nothing is found from it, the world is not tried. Without
// one, the given world is searched, or else the current one; null means not found or no world at
// all.
GameObject* ResolveObjectPath(const std::string& path, Transform* scopeRoot, World* world) {
    if (scopeRoot) {
        Transform* t = scopeRoot->Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    if (!world) world = World::CurrentOrNull();
    return world ? world->Find(path) : nullptr;
}

// Fields the JSON does not mention keep the value the object already has, so defaults come from
// its construction. An unknown key is an error, which catches misspelt names.
void ReadFields(const TypeInfo& type, void* object, const nlohmann::ordered_json& fields, ReadContext& ctx) {
    if (!fields.is_object()) ctx.Fail(std::string("expected the fields as an object, found ") + JsonKind(fields));
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        ReadContext::Scope scope(ctx, it.key());
        const FieldInfo* field = type.FindField(it.key());
        if (!field) ctx.Fail(type.name + " has no field named '" + it.key() + "'");
        field->read(object, it.value(), ctx);
        // The bounds are inclusive and are compared with the number in the JSON, after the codec
        // has stored it. Values that are not a plain number, such as the entries of a list, are
        // not held to the range here.
        if (field->range && it.value().is_number()) {
            const double value = it.value().get<double>();
            if (value < field->range->first || value > field->range->second) {
                auto num = [](double d) {
                    std::string s = std::to_string(d);
                    // Trims the six decimals of std::to_string: "0.500000" becomes "0.5", and
                    // "10.000000" becomes "10." and then "10". The point stops the trimming, so
                    // the zero of 10 stays.
                    s.erase(s.find_last_not_of('0') + 1);
                    if (!s.empty() && s.back() == '.') s.pop_back();
                    return s;
                };
                ctx.Fail("the value " + num(value) + " is outside the range " + num(field->range->first) + " to " +
                         num(field->range->second));
            }
        }
    }
}

void WriteFields(const TypeInfo& type, const void* object, nlohmann::ordered_json& out) {
    out = nlohmann::ordered_json::object();
    // Indexing by the name creates the entry as null for the codec to fill, and the ordered JSON
    // keeps the entries in the order the fields are visited.
    type.ForEachField([&](const FieldInfo& f) { f.write(object, out[f.name]); });
}

nlohmann::ordered_json WriteFields(const TypeInfo& type, const void* object) {
    nlohmann::ordered_json out;
    WriteFields(type, object, out);
    return out;
}

// --- The codecs' reach into the JSON, kept here so that the headers need only its forward declarations ---

std::optional<std::string> ReadPath(const nlohmann::ordered_json& v, const char* what, ReadContext& ctx) {
    // Null means unset and gives no value, while an empty string is returned as a path like any
    // other.
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) ctx.Fail(std::string("expected ") + what + ", found " + JsonKind(v));
    return v.get<std::string>();
}

int ReadEnumValue(const nlohmann::ordered_json& v, std::type_index type, ReadContext& ctx) {
    const EnumInfo* info = TypeRegistry::Get().FindEnum(type);
    if (v.is_number()) {
        const auto n = static_cast<int>(ReadWholeNumber(v, INT32_MIN, INT32_MAX, ctx));
        // Without a registered enumeration there are no names to check against, so any number that
        // fits 32 bits is accepted.
        if (info && !info->NameOf(n)) ctx.Fail(std::to_string(n) + " is not a value of " + info->name);
        return n;
    }
    // Names can be looked up only in a registered enumeration, so a string ends here too when
    // there is none.
    if (!v.is_string() || !info) ctx.Fail(std::string("expected an enumeration value name, found ") + JsonKind(v));
    const auto value = info->ValueOf(v.get<std::string>());
    if (!value) ctx.Fail("'" + v.get<std::string>() + "' is not a value of " + info->name);
    return *value;
}

size_t ReadListSize(const nlohmann::ordered_json& v, ReadContext& ctx) {
    if (!v.is_array()) ctx.Fail(std::string("expected a list, found ") + JsonKind(v));
    return v.size();
}

// The index is not checked: `v` must be a list and `i` below the size ReadListSize returned.
const nlohmann::ordered_json& ListElement(const nlohmann::ordered_json& v, size_t i) { return v[i]; }

void ReadRecord(const TypeInfo* type, const char* recordName, void* object, const nlohmann::ordered_json& v,
                ReadContext& ctx) {
    if (!type) ctx.Fail(std::string("the record type ") + recordName + " is not registered");
    if (!v.is_object()) ctx.Fail(std::string("expected a record, found ") + JsonKind(v));
    ReadFields(*type, object, v, ctx);
}

// Unlike ReadRecord, an unregistered type is no error here; it is written as an empty object.
void WriteRecord(const TypeInfo* type, const void* object, nlohmann::ordered_json& out) {
    if (type)
        WriteFields(*type, object, out);
    else
        out = nlohmann::ordered_json::object();
}

void WriteNull(nlohmann::ordered_json& out) { out = nullptr; }
void WriteWholeNumber(int64_t v, nlohmann::ordered_json& out) { out = v; }
void WriteNumber(double v, nlohmann::ordered_json& out) { out = v; }
void WriteString(const std::string& v, nlohmann::ordered_json& out) { out = v; }

// Falls back to the number when the enumeration is unregistered or the value has no name.
void WriteEnumValue(int v, std::type_index type, nlohmann::ordered_json& out) {
    const EnumInfo* info = TypeRegistry::Get().FindEnum(type);
    if (info)
        if (auto name = info->NameOf(v)) {
            out = *name;
            return;
        }
    out = v;
}

// Gives a list without entries its own form, [], where a value never appended to would stay null.
void WriteEmptyList(nlohmann::ordered_json& out) { out = nlohmann::ordered_json::array(); }

// The reference is good only until the next append, which may move the list's storage, so fill
// each element before adding another.
nlohmann::ordered_json& AppendElement(nlohmann::ordered_json& list) {
    list.push_back(nullptr);
    return list.back();
}

void FieldCodec<bool>::Read(const nlohmann::ordered_json& v, bool& out, ReadContext& ctx) {
    // Nothing is converted: 0, 1 and "true" are refused.
    if (!v.is_boolean()) ctx.Fail(std::string("expected true or false, found ") + JsonKind(v));
    out = v.get<bool>();
}
void FieldCodec<bool>::Write(const bool& v, nlohmann::ordered_json& out) { out = v; }

void FieldCodec<std::string>::Read(const nlohmann::ordered_json& v, std::string& out, ReadContext& ctx) {
    if (!v.is_string()) ctx.Fail(std::string("expected a string, found ") + JsonKind(v));
    out = v.get<std::string>();
}

void FieldCodec<Vector2>::Write(const Vector2& v, nlohmann::ordered_json& out) { out = {Short(v.x), Short(v.y)}; }
void FieldCodec<Vector3>::Write(const Vector3& v, nlohmann::ordered_json& out) {
    out = {Short(v.x), Short(v.y), Short(v.z)};
}
void FieldCodec<Vector2Int>::Write(const Vector2Int& v, nlohmann::ordered_json& out) { out = {v.x, v.y}; }
// Always writes four numbers, also for a colour that was read from its "#RRGGBB" form.
void FieldCodec<Color>::Write(const Color& v, nlohmann::ordered_json& out) {
    out = {Short(v.r), Short(v.g), Short(v.b), Short(v.a)};
}

void FieldCodec<ContentFile>::Read(const nlohmann::ordered_json& v, ContentFile& out, ReadContext& ctx) {
    // Clearing first lets a null in the content remove a path the object had by default.
    out = {};
    if (v.is_null()) return;
    if (!v.is_string()) ctx.Fail(std::string("expected a content file path, found ") + JsonKind(v));
    out.path = v.get<std::string>();
    // Without an asset database there is nothing to look the file up in, so the path is kept
    // unchecked.
    if (!ctx.assets()) return;
    if (!ctx.assets()->Exists(out.path)) ctx.Fail("there is no file '" + out.path + "' in the content folder");
    try {
        ctx.assets()->CheckFile(out.path);
    } catch (const ContentError& e) {
        // Reports the failure at the field that names the file, and takes only the problem from
        // the inner error, since its file and path would otherwise appear twice.
        ctx.Fail("the file '" + out.path + "': " + e.problem());
    }
}
void FieldCodec<ContentFile>::Write(const ContentFile& v, nlohmann::ordered_json& out) {
    // An unset file becomes null, which Read turns back into an empty path.
    if (v.empty())
        out = nullptr;
    else
        out = v.path;
}

}  // namespace platform
