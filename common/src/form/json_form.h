// JSON form of every shared value, for tools, golden files and content data:
//   enum variant without data   "Name"
//   variant with one field      {"Name": value}
//   variant with several        {"Name": [v1, v2]}   (named fields: {"Name": {"f": v}})
//   record                      {"field": value, ...} in wire order
//   newtype record (one field)  the field's value      (Id → text, Tier → number)
//   optional                    null or the value
//   list, set, byte list        array
//   map with text or Id keys    object; any other map: array of [key, value]
//   f32                         the shortest number that reads back as the same float
//   masked value (a key)        "***", unless the caller asks for Secrets::Shown
#pragma once

#include "reflect/reflect.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace common::form {

using Json = nlohmann::ordered_json;

// Thrown by jdetail::fail with the message "<what> at <value>", the value cut to 77 characters
// plus "..." once its dumped text passes 80.
struct JsonFormError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace jdetail {
// The same specialization test as the debug form's, kept in this namespace.
template <class T, template <class...> class Tmpl> struct is_spec : std::false_type {};
template <template <class...> class Tmpl, class... A> struct is_spec<Tmpl<A...>, Tmpl> : std::true_type {};
template <class T, template <class...> class Tmpl> inline constexpr bool is_spec_v =
    is_spec<std::remove_cv_t<T>, Tmpl>::value;

// Decides which map keys become JSON object keys: std::string and any record named "Id"; every
// other key type makes the map an array of [key, value] pairs.
template <class K> constexpr bool is_text_key() {
    if constexpr (std::is_same_v<K, std::string>)
        return true;
    else if constexpr (reflect::Record<K>)
        return K::record_name == "Id";
    else
        return false;
}

// Never returns: it always throws JsonFormError.
[[noreturn]] void fail(std::string_view what, const Json& j);
// Finite floats are numbers; NaN and the infinities, which JSON numbers cannot
// hold, are the strings "NaN", "inf" and "-inf".
Json float_to_json(float v);
// Accepts a JSON number or one of the strings "NaN", "inf" and "-inf"; any other string and every
// non-number fails, and a magnitude that would not round into float range fails instead of
// converting.
float float_from_json(const Json& j);
}  // namespace jdetail

// Whether masked values print as "***" (everywhere by default) or as what they
// hold (a developer tool scripting a peer, on request).
enum class Secrets { Masked, Shown };

// Masked values print as "***" unless the caller passes Secrets::Shown, and the choice is carried
// down into every nested value.
template <class T> Json to_json(const T& v, Secrets secrets = Secrets::Masked);
template <class T> void from_json(const Json& j, T& v);

// Named records become an object whose keys follow field order, since ordered_json keeps insertion
// order; tuple records depend on their field count: Tier(3) gives 3, Pos(1, 2) gives [1, 2], and
// no fields gives null.
template <reflect::Record R> Json record_to_json(const R& v, Secrets secrets = Secrets::Masked) {
    using namespace reflect;
    if constexpr (R::record_shape == Shape::Named) {
        Json obj = Json::object();
        for_each_field(v, [&](std::string_view name, const auto& f) { obj[std::string(name)] = to_json(f, secrets); });
        return obj;
    } else {
        Json arr = Json::array();
        for_each_field(v, [&](std::string_view, const auto& f) { arr.push_back(to_json(f, secrets)); });
        // The one-field case must come first so that a newtype record writes as its bare value.
        if (arr.size() == 1) return arr[0];
        if (arr.empty()) return nullptr;
        return arr;
    }
}

// Unknown keys are rejected before any field is read, then each field is filled from its key; a
// missing optional field is reset and any other missing field fails.
template <reflect::Record R> void record_from_json(const Json& j, R& v) {
    using namespace reflect;
    if constexpr (R::record_shape == Shape::Named) {
        if (!j.is_object()) jdetail::fail(std::string(R::record_name) + " expects an object", j);
        // A misspelt field must not silently become an absent optional.
        // No structured binding here: clang before 16 cannot capture one in a lambda.
        for (const auto& item : j.items()) {
            const std::string& key = item.key();
            bool known = false;
            // Scans every field for each key in the object, so the check costs keys times fields
            // comparisons.
            for_each_field(v, [&](std::string_view name, auto&) { known = known || name == key; });
            if (!known) jdetail::fail(std::string(R::record_name) + " has no field " + key, j);
        }
        for_each_field(v, [&](std::string_view name, auto& f) {
            auto it = j.find(std::string(name));
            if (it == j.end()) {
                // Only std::optional fields may be absent; the test uses the decayed field type
                // because f is a reference.
                if constexpr (jdetail::is_spec_v<std::decay_t<decltype(f)>, std::optional>) {
                    f.reset();
                    return;
                } else {
                    jdetail::fail(std::string(R::record_name) + " lacks field " + std::string(name), j);
                }
            }
            from_json(*it, f);
        });
    } else {
        constexpr size_t n = field_count<R>();
        if constexpr (n == 1) {
            // A newtype reads the whole value into its single field, matching the bare value that
            // record_to_json writes.
            for_each_field(v, [&](std::string_view, auto& f) { from_json(j, f); });
        } else if constexpr (n > 1) {
            // Example: a three-field tuple record needs an array of exactly 3, so [1, 2] fails
            // with "expects an array of 3".
            if (!j.is_array() || j.size() != n)
                jdetail::fail(std::string(R::record_name) + " expects an array of " + std::to_string(n), j);
            size_t i = 0;
            for_each_field(v, [&](std::string_view, auto& f) { from_json(j[i++], f); });
        }
    }
}

template <class T> Json to_json(const T& v, Secrets secrets) {
    namespace d = jdetail;
    using namespace common::reflect;
    if constexpr (Masked<T>) {
        if (secrets == Secrets::Masked) return "***";
        // With Shown, a masked value is written through record_to_json, so every masked type must
        // also be a record.
        return record_to_json(v, secrets);
    } else if constexpr (std::is_same_v<T, bool>) {
        // bool is tested before the integral branch so true stays a JSON boolean rather than 1.
        return v;
    } else if constexpr (std::is_integral_v<T>) {
        return v;
    } else if constexpr (std::is_same_v<T, float>) {
        return d::float_to_json(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (d::is_spec_v<T, std::vector> || d::is_spec_v<T, std::set>) {
        Json arr = Json::array();
        for (const auto& e : v) arr.push_back(to_json(e, secrets));
        return arr;
    } else if constexpr (d::is_spec_v<T, std::map>) {
        using K = typename T::key_type;
        if constexpr (d::is_text_key<K>()) {
            Json obj = Json::object();
            // Each key is converted with the default Secrets::Masked and must come out as a JSON
            // string; an Id newtype gives the text it holds.
            for (const auto& [k, val] : v) obj[to_json(k).template get<std::string>()] = to_json(val, secrets);
            return obj;
        } else {
            Json arr = Json::array();
            // Pairs follow the map's sorted key order, for example {1: "a"} becomes [[1, "a"]].
            for (const auto& [k, val] : v) arr.push_back(Json::array({to_json(k, secrets), to_json(val, secrets)}));
            return arr;
        }
    } else if constexpr (d::is_spec_v<T, std::optional>) {
        return v ? to_json(*v, secrets) : Json(nullptr);
    } else if constexpr (d::is_spec_v<T, std::pair>) {
        return Json::array({to_json(v.first, secrets), to_json(v.second, secrets)});
    } else if constexpr (d::is_spec_v<T, std::tuple>) {
        Json arr = Json::array();
        std::apply([&](const auto&... e) { (arr.push_back(to_json(e, secrets)), ...); }, v);
        return arr;
    } else if constexpr (Enum<T>) {
        return std::string(enum_name(v));
    } else if constexpr (TaggedUnion<T>) {
        // A variant without fields becomes its bare name, and any other becomes a one-key object
        // whose value follows the record rules, so a one-field variant shows {"Name": value}.
        return std::visit(
            [secrets](const auto& alt) -> Json {
                using A = std::decay_t<decltype(alt)>;
                std::string name(A::record_name);
                if constexpr (field_count<A>() == 0)
                    return name;
                else
                    return Json::object({{name, record_to_json(alt, secrets)}});
            },
            v.base());
    } else if constexpr (Record<T>) {
        return record_to_json(v, secrets);
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON form");
    }
}

// Tries every alternative of the variant in index order and takes the first whose record_name
// equals name; a later alternative with the same name is skipped once found is set.
template <class TU, size_t... I>
void union_from_json(const Json& payload, std::string_view name, TU& v, std::index_sequence<I...>) {
    using Base = typename TU::variant_base;
    bool found = false;
    auto one = [&]<size_t K>(std::integral_constant<size_t, K>) {
        using A = std::variant_alternative_t<K, Base>;
        if (found || A::record_name != name) return;
        found = true;
        // Each alternative must be default-constructible: it is built empty, filled, then moved
        // into the variant.
        A alt{};
        if constexpr (reflect::field_count<A>() > 0)
            record_from_json(payload, alt);
        else if (!payload.is_null())
            jdetail::fail(std::string(name) + " carries no data", payload);
        v.base().template emplace<K>(std::move(alt));
    };
    (one(std::integral_constant<size_t, I>{}), ...);
    if (!found) jdetail::fail(std::string(TU::type_name) + " has no variant " + std::string(name), payload);
}

template <class T> void from_json(const Json& j, T& v) {
    namespace d = jdetail;
    using namespace common::reflect;
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) d::fail("expected a boolean", j);
        v = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        // is_number_integer holds for signed and unsigned JSON integers but not for floating
        // numbers, so 3.0 fails here even though it is whole.
        if (!j.is_number_integer()) d::fail("expected an integer", j);
        if constexpr (std::is_unsigned_v<T>) {
            if (j.is_number_unsigned()) {
                auto u = j.get<uint64_t>();
                // Example: 300 read into a uint8_t is above 255 and fails.
                if (u > std::numeric_limits<T>::max()) d::fail("integer out of range", j);
                v = static_cast<T>(u);
            } else {
                auto s = j.get<int64_t>();
                // A negative JSON number never fits an unsigned type: -1 into uint32_t fails.
                if (s < 0 || static_cast<uint64_t>(s) > std::numeric_limits<T>::max())
                    d::fail("integer out of range", j);
                v = static_cast<T>(s);
            }
        } else {
            // An unsigned JSON value above T's maximum fails before get<int64_t>, which could not
            // hold anything above INT64_MAX; 2^63 into int64_t fails here.
            if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<T>::max()))
                d::fail("integer out of range", j);
            auto s = j.get<int64_t>();
            if (s < std::numeric_limits<T>::min() || s > std::numeric_limits<T>::max())
                d::fail("integer out of range", j);
            v = static_cast<T>(s);
        }
    } else if constexpr (std::is_same_v<T, float>) {
        v = d::float_from_json(j);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) d::fail("expected a string", j);
        v = j.get<std::string>();
    } else if constexpr (d::is_spec_v<T, std::vector> || d::is_spec_v<T, std::set>) {
        if (!j.is_array()) d::fail("expected an array", j);
        // The container is cleared first, so on failure it keeps the elements read so far; a set
        // collapses duplicate elements.
        v.clear();
        for (const auto& e : j) {
            typename T::value_type x{};
            from_json(e, x);
            if constexpr (d::is_spec_v<T, std::vector>)
                v.push_back(std::move(x));
            else
                v.insert(std::move(x));
        }
    } else if constexpr (d::is_spec_v<T, std::map>) {
        using K = typename T::key_type;
        // Keys are assigned through v[k], so a repeated key keeps its last value, and the value
        // type must be default-constructible.
        v.clear();
        if constexpr (d::is_text_key<K>()) {
            if (!j.is_object()) d::fail("expected an object", j);
            for (const auto& [key, val] : j.items()) {
                K k{};
                // Each object key is wrapped as a JSON string and read as K, so an Id key goes
                // through its newtype record path.
                from_json(Json(key), k);
                from_json(val, v[k]);
            }
        } else {
            if (!j.is_array()) d::fail("expected an array of [key, value]", j);
            for (const auto& e : j) {
                if (!e.is_array() || e.size() != 2) d::fail("expected [key, value]", e);
                K k{};
                from_json(e[0], k);
                from_json(e[1], v[k]);
            }
        }
    } else if constexpr (d::is_spec_v<T, std::optional>) {
        // null always means an empty optional, so an optional of an optional cannot tell an empty
        // inner value from an empty outer one.
        if (j.is_null()) {
            v.reset();
        } else {
            typename T::value_type x{};
            from_json(j, x);
            v = std::move(x);
        }
    } else if constexpr (d::is_spec_v<T, std::pair>) {
        if (!j.is_array() || j.size() != 2) d::fail("expected a pair", j);
        from_json(j[0], v.first);
        from_json(j[1], v.second);
    } else if constexpr (d::is_spec_v<T, std::tuple>) {
        if (!j.is_array() || j.size() != std::tuple_size_v<T>) d::fail("expected a tuple", j);
        size_t i = 0;
        // The comma fold reads the elements left to right, so i counts up with them.
        std::apply([&](auto&... e) { (from_json(j[i++], e), ...); }, v);
    } else if constexpr (Enum<T>) {
        if (!j.is_string()) d::fail(std::string(EnumInfo<T>::type_name) + " expects a variant name", j);
        auto name = j.get<std::string>();
        const auto& names = EnumInfo<T>::names;
        // The index of the matching name becomes the value, so the order of names sets which enum
        // value each name reads as.
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                v = static_cast<T>(i);
                return;
            }
        }
        d::fail(std::string(EnumInfo<T>::type_name) + " has no variant " + name, j);
    } else if constexpr (TaggedUnion<T>) {
        constexpr size_t count = std::variant_size_v<typename T::variant_base>;
        // A bare string names a variant without data; a one-key object names the variant and
        // carries its payload.
        if (j.is_string()) {
            union_from_json(Json(), j.get<std::string>(), v, std::make_index_sequence<count>{});
        } else if (j.is_object() && j.size() == 1) {
            union_from_json(j.begin().value(), j.begin().key(), v, std::make_index_sequence<count>{});
        } else {
            d::fail(std::string(T::type_name) + " expects \"Variant\" or {\"Variant\": payload}", j);
        }
    } else if constexpr (Record<T>) {
        record_from_json(j, v);
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON form");
    }
}

}  // namespace common::form
