// Internal to the animation loaders: reads the keys of one JSON object through the field codecs, refusing keys
// it was not told about, so that a misspelt key in a clip or controller is an error instead of a silent default.
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/content/Fields.h"

namespace platform::animation_detail {

// A number as content authors write it: "0.5", "2", not "0.500000".
inline std::string Num(double value) {
    std::string s = std::to_string(value);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

class ObjectReader {
public:
    // Fails at the object's own path when `json` is not an object or has a key outside `known`.
    ObjectReader(const nlohmann::ordered_json& json, ReadContext& ctx, std::initializer_list<std::string_view> known)
        : json_(json), ctx_(ctx) {
        if (!json.is_object()) ctx.Fail(std::string("expected an object, found ") + JsonKind(json));
        for (auto it = json.begin(); it != json.end(); ++it) {
            bool found = false;
            for (std::string_view k : known) found = found || k == it.key();
            if (!found) {
                ReadContext::Scope scope(ctx, it.key());
                ctx.Fail("unknown key '" + it.key() + "'");
            }
        }
    }

    bool Has(const char* key) const { return json_.contains(key); }
    const nlohmann::ordered_json* Find(const char* key) const {
        auto it = json_.find(key);
        return it == json_.end() ? nullptr : &*it;
    }

    // Reads the key into `out` when present; returns whether it was.
    template <class T>
    bool Optional(const char* key, T& out) {
        const nlohmann::ordered_json* value = Find(key);
        if (!value) return false;
        ReadContext::Scope scope(ctx_, key);
        FieldCodec<T>::Read(*value, out, ctx_);
        return true;
    }
    template <class T>
    void Required(const char* key, T& out) {
        if (!Optional(key, out)) ctx_.Fail(std::string("the key '") + key + "' is missing");
    }
    // The value at a key that must be a list (empty when absent and not required).
    const nlohmann::ordered_json& List(const char* key, bool required = false) {
        static const nlohmann::ordered_json kEmpty = nlohmann::ordered_json::array();
        const nlohmann::ordered_json* value = Find(key);
        if (!value) {
            if (required) ctx_.Fail(std::string("the key '") + key + "' is missing");
            return kEmpty;
        }
        if (!value->is_array()) {
            ReadContext::Scope scope(ctx_, key);
            ctx_.Fail(std::string("expected a list, found ") + JsonKind(*value));
        }
        return *value;
    }

private:
    const nlohmann::ordered_json& json_;
    ReadContext& ctx_;
};

}  // namespace platform::animation_detail
