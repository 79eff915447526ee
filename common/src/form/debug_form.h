// Debug form of every shared value, as the frame log prints it:
//   records  Name { field: value, ... }   tuple records  Name(a, b)
//   unions   the alternative's form       enums          the variant name
//   text     "quoted"                     optional       None / Some(x)
// Masked values (a player's key) print as ***.
// A record may print itself by providing `void debug(std::string&) const`.
#pragma once

#include "reflect/reflect.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace common::form {

namespace detail {
// True when T, ignoring const and volatile, is a specialization of a class template that takes
// only type parameters, such as std::vector<int> for std::vector.
template <class T, template <class...> class Tmpl> struct is_spec : std::false_type {};
template <template <class...> class Tmpl, class... A> struct is_spec<Tmpl<A...>, Tmpl> : std::true_type {};
template <class T, template <class...> class Tmpl> inline constexpr bool is_spec_v =
    is_spec<std::remove_cv_t<T>, Tmpl>::value;
}  // namespace detail

// Any type with a const debug(std::string&) member prints itself; debug_append checks this after
// Masked, so a masked type never reaches its own debug.
template <class T>
concept SelfDebug = requires(const T& t, std::string& out) {
    t.debug(out);
};

// Shortest text that reads back as the same float, with ".0" on whole numbers.
inline void append_float(std::string& out, float v) {
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-inf" : "inf";
        return;
    }
    // std::to_chars with no format writes the shortest text that reads back as v, and 32 bytes
    // holds any float that way.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
    out += s;
    // Only text with no '.' and no 'e' gets ".0": 3.0f gives "3" then "3.0", 0.5f stays "0.5",
    // 1e20f gives "1e+20" unchanged.
    if (s.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void append_quoted(std::string& out, std::string_view s);

template <class T> void debug_append(std::string& out, const T& v);

// Writes open, then the elements joined by ", ", then close; an empty sequence gives just the two
// brackets, such as "[]".
template <class Seq> void debug_seq(std::string& out, const Seq& seq, char open, char close) {
    out += open;
    bool first = true;
    for (const auto& e : seq) {
        if (!first) out += ", ";
        first = false;
        debug_append(out, e);
    }
    out += close;
}

// The order of branches is a rule: Masked comes first so masked values print only ***, and bool
// comes before the integral test because bool is integral too; char types reach std::to_string and
// print as numbers.
template <class T> void debug_append(std::string& out, const T& v) {
    namespace d = detail;
    using namespace common::reflect;
    if constexpr (Masked<T>) {
        out += "***";
    } else if constexpr (SelfDebug<T>) {
        v.debug(out);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += v ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        out += std::to_string(v);
    } else if constexpr (std::is_same_v<T, float>) {
        append_float(out, v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        append_quoted(out, v);
    } else if constexpr (d::is_spec_v<T, std::vector>) {
        debug_seq(out, v, '[', ']');
    } else if constexpr (d::is_spec_v<T, std::set>) {
        debug_seq(out, v, '{', '}');
    } else if constexpr (d::is_spec_v<T, std::map>) {
        out += '{';
        bool first = true;
        for (const auto& [k, val] : v) {
            if (!first) out += ", ";
            first = false;
            debug_append(out, k);
            out += ": ";
            debug_append(out, val);
        }
        out += '}';
    } else if constexpr (d::is_spec_v<T, std::optional>) {
        if (!v) {
            out += "None";
        } else {
            out += "Some(";
            debug_append(out, *v);
            out += ')';
        }
    } else if constexpr (d::is_spec_v<T, std::pair>) {
        out += '(';
        debug_append(out, v.first);
        out += ", ";
        debug_append(out, v.second);
        out += ')';
    } else if constexpr (d::is_spec_v<T, std::tuple>) {
        out += '(';
        bool first = true;
        // Each element first adds "" or ", " by reading first and then clears it, so (1, 2) prints
        // as "(1, 2)"; the comma fold runs the elements left to right.
        std::apply([&](const auto&... e) { ((out += first ? "" : ", ", first = false, debug_append(out, e)), ...); },
                   v);
        out += ')';
    } else if constexpr (Enum<T>) {
        out += enum_name(v);
    } else if constexpr (TaggedUnion<T>) {
        std::visit([&](const auto& alt) { debug_append(out, alt); }, v.base());
    } else if constexpr (Record<T>) {
        // A Named record prints as "Name { a: 1, b: 2 }" and a tuple record as "Name(1, 2)"; a
        // record with no fields prints only its name.
        out += T::record_name;
        size_t n = 0;
        const bool named = T::record_shape == Shape::Named;
        for_each_field(v, [&](std::string_view name, const auto& f) {
            out += n == 0 ? (named ? " { " : "(") : ", ";
            if (named) {
                out += name;
                out += ": ";
            }
            debug_append(out, f);
            ++n;
        });
        // With n still zero no opening was written, so no closing is added either.
        if (n > 0) out += named ? " }" : ")";
    } else {
        // The condition depends on T, so the assertion fires only when an unsupported type is
        // instantiated.
        static_assert(sizeof(T) == 0, "type has no debug form");
    }
}

// Builds the debug form into a fresh string.
template <class T> std::string debug_string(const T& v) {
    std::string out;
    debug_append(out, v);
    return out;
}

}  // namespace common::form
