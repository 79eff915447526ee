// Compile-time description of the shared records and tagged unions.
//
// Every record lists its fields once, in wire order, with BW_RECORD / BW_TUPLE /
// BW_UNIT; every tagged union is declared with BW_VARIANT and every plain
// enumeration with BW_ENUM. The compact codec, the JSON form and the debug form
// all walk these descriptions, so a field list is never written twice.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>

namespace common::reflect {

// How a record prints in JSON and debug form.
enum class Shape : uint8_t {
    Named,    // { "field": value, ... }
    Unnamed,  // one field: the value itself; several: [v1, v2]
};

// Record only checks that the three static members exist; BW_RECORD, BW_TUPLE and BW_UNIT all
// supply them, and any other type with those names qualifies too.
template <class T>
concept Record = requires {
    T::record_name;
    T::record_shape;
    T::field_total;
};

// Met by types made with BW_VARIANT or BW_VARIANT_OUT_OF_LINE, both of which define variant_base
// and type_name.
template <class T>
concept TaggedUnion = requires {
    typename T::variant_base;
    T::type_name;
};

// Values whose debug and JSON forms print *** instead of their content (a
// player's key): the type declares `static constexpr bool masked = true`.
template <class T>
concept Masked = requires {
    requires T::masked;
};

// Plain enumerations: specialise EnumInfo with the type name and the variant
// names in tag order (BW_ENUM does it).
template <class E> struct EnumInfo;

// EnumInfo's primary template is declared and never defined, so only enums with a specialisation
// providing names, as BW_ENUM writes, satisfy Enum.
template <class E>
concept Enum = std::is_enum_v<E> && requires {
    EnumInfo<E>::names;
};

// The enum's value is used directly as an index into names, which matches only while enumerators
// keep their default 0, 1, 2 values; an out-of-range value, e.g. 5 for an enum with three names,
// yields "?" instead of reading past the array.
template <Enum E> constexpr std::string_view enum_name(E e) {
    auto i = static_cast<size_t>(e);
    return i < EnumInfo<E>::names.size() ? EnumInfo<E>::names[i] : std::string_view{"?"};
}

// The number of names, which is the number of enumerators BW_ENUM was given.
template <Enum E> constexpr size_t enum_count() { return EnumInfo<E>::names.size(); }

// Calls f(name, field) for every field of a record, in wire order.
template <Record R, class F> constexpr void for_each_field(R& r, F&& f) { R::for_each_field_impl(r, f); }
// Both overloads forward to the same for_each_field_impl, templated on Self, so one body serves
// const and mutable records; impl takes Fn&, so f is passed by reference and the same callable
// sees every field.
template <Record R, class F> constexpr void for_each_field(const R& r, F&& f) { R::for_each_field_impl(r, f); }

// Counts listed fields only, 0 for BW_UNIT types.
template <Record R> constexpr size_t field_count() { return R::field_total; }

}  // namespace common::reflect

// ---- field-list macros -------------------------------------------------------

#define BW_PP_EXPAND(x) x
// Yields its 21st argument. Placing the caller's list before a reversed list shifts that list by
// the list's length: with three items a, b, c the 21st argument is 3 (or BW_PP_F3). Lists are
// therefore limited to 20 items.
#define BW_PP_GET(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, NAME,     \
                  ...)                                                                                                 \
    NAME
// Each BW_PP_Fn applies m to its first argument and hands the rest to the next lower BW_PP_F;
// BW_PP_EXPAND forces a rescan so __VA_ARGS__ splits into separate arguments before the next step.
#define BW_PP_F1(m, a) m(a)
#define BW_PP_F2(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F1(m, __VA_ARGS__))
#define BW_PP_F3(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F2(m, __VA_ARGS__))
#define BW_PP_F4(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F3(m, __VA_ARGS__))
#define BW_PP_F5(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F4(m, __VA_ARGS__))
#define BW_PP_F6(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F5(m, __VA_ARGS__))
#define BW_PP_F7(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F6(m, __VA_ARGS__))
#define BW_PP_F8(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F7(m, __VA_ARGS__))
#define BW_PP_F9(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F8(m, __VA_ARGS__))
#define BW_PP_F10(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F9(m, __VA_ARGS__))
#define BW_PP_F11(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F10(m, __VA_ARGS__))
#define BW_PP_F12(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F11(m, __VA_ARGS__))
#define BW_PP_F13(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F12(m, __VA_ARGS__))
#define BW_PP_F14(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F13(m, __VA_ARGS__))
#define BW_PP_F15(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F14(m, __VA_ARGS__))
#define BW_PP_F16(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F15(m, __VA_ARGS__))
#define BW_PP_F17(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F16(m, __VA_ARGS__))
#define BW_PP_F18(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F17(m, __VA_ARGS__))
#define BW_PP_F19(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F18(m, __VA_ARGS__))
#define BW_PP_F20(m, a, ...) m(a) BW_PP_EXPAND(BW_PP_F19(m, __VA_ARGS__))
// Chooses BW_PP_Fn by the same shift as BW_PP_COUNT: fields a, b select BW_PP_F2, giving m(a)
// m(b).
#define BW_PP_FOR_EACH(m, ...)                                                                                         \
    BW_PP_EXPAND(BW_PP_GET(__VA_ARGS__, BW_PP_F20, BW_PP_F19, BW_PP_F18, BW_PP_F17, BW_PP_F16, BW_PP_F15, BW_PP_F14,   \
                           BW_PP_F13, BW_PP_F12, BW_PP_F11, BW_PP_F10, BW_PP_F9, BW_PP_F8, BW_PP_F7, BW_PP_F6,         \
                           BW_PP_F5, BW_PP_F4, BW_PP_F3, BW_PP_F2, BW_PP_F1)(m, __VA_ARGS__))

// An empty list still counts as 1, since the single empty argument takes a position; BW_UNIT sets
// field_total to 0 directly rather than going through BW_RECORD_IMPL.
#define BW_PP_COUNT(...)                                                                                               \
    BW_PP_EXPAND(BW_PP_GET(__VA_ARGS__, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1))

// Relies on the parameter names self and fn of for_each_field_impl; #f turns the field into its
// name, e.g. fn("assets_crc", self.assets_crc).
#define BW_PP_VISIT_FIELD(f) fn(#f, self.f);

// for_each_field_impl is a template on Self, so it accepts const and non-const records alike. The
// defaulted == compares every non-static data member, including any left out of the macro list,
// while walkers see only the listed ones.
#define BW_RECORD_IMPL(Type, shape, ...)                                                                               \
    static constexpr std::string_view record_name = #Type;                                                             \
    static constexpr ::common::reflect::Shape record_shape = shape;                                                    \
    static constexpr size_t field_total = BW_PP_COUNT(__VA_ARGS__);                                                    \
    template <class Self, class Fn> static constexpr void for_each_field_impl(Self& self, Fn& fn) {                    \
        BW_PP_FOR_EACH(BW_PP_VISIT_FIELD, __VA_ARGS__)                                                                 \
    }                                                                                                                  \
    bool operator==(const Type&) const = default;

// A record whose fields print with their names.
#define BW_RECORD(Type, ...) BW_RECORD_IMPL(Type, ::common::reflect::Shape::Named, __VA_ARGS__)
// A record whose fields print by position (a tuple variant, or a newtype).
#define BW_TUPLE(Type, ...) BW_RECORD_IMPL(Type, ::common::reflect::Shape::Unnamed, __VA_ARGS__)
// A variant without data.
#define BW_UNIT(Type)                                                                                                  \
    static constexpr std::string_view record_name = #Type;                                                             \
    static constexpr ::common::reflect::Shape record_shape = ::common::reflect::Shape::Unnamed;                        \
    static constexpr size_t field_total = 0;                                                                           \
    template <class Self, class Fn> static constexpr void for_each_field_impl(Self&, Fn&) {}                           \
    bool operator==(const Type&) const = default;

// A tagged union: alternatives in tag order.
#define BW_VARIANT(Type, ...)                                                                                          \
    struct Type : std::variant<__VA_ARGS__> {                                                                          \
        using variant_base = std::variant<__VA_ARGS__>;                                                                \
        using variant_base::variant_base;                                                                              \
        static constexpr std::string_view type_name = #Type;                                                           \
        const variant_base& base() const { return *this; }                                                             \
        variant_base& base() { return *this; }                                                                         \
        bool operator==(const Type& o) const { return base() == o.base(); }                                            \
    }

// A variant of many alternatives whose copies, moves, destruction and
// comparison are compiled once, in the .cpp file that says
// BW_VARIANT_MEMBERS(Type), instead of in every file that copies one.
#define BW_VARIANT_OUT_OF_LINE(Type, ...)                                                                              \
    struct Type : std::variant<__VA_ARGS__> {                                                                          \
        using variant_base = std::variant<__VA_ARGS__>;                                                                \
        using variant_base::variant_base;                                                                              \
        static constexpr std::string_view type_name = #Type;                                                           \
        Type();                                                                                                        \
        Type(const Type&);                                                                                             \
        Type(Type&&) noexcept;                                                                                         \
        Type& operator=(const Type&);                                                                                  \
        Type& operator=(Type&&) noexcept;                                                                              \
        ~Type();                                                                                                       \
        const variant_base& base() const { return *this; }                                                             \
        variant_base& base() { return *this; }                                                                         \
        bool operator==(const Type& o) const;                                                                          \
    }
// Must be expanded in exactly one .cpp per type, as packet.cpp does for Packet: without it the
// declared members are undefined at link time, and a second expansion defines them twice. ==
// compares the held variants, and is false when they hold different alternatives.
#define BW_VARIANT_MEMBERS(Type)                                                                                       \
    Type::Type() = default;                                                                                            \
    Type::Type(const Type&) = default;                                                                                 \
    Type::Type(Type&&) noexcept = default;                                                                             \
    Type& Type::operator=(const Type&) = default;                                                                      \
    Type& Type::operator=(Type&&) noexcept = default;                                                                  \
    Type::~Type() = default;                                                                                           \
    bool Type::operator==(const Type& o) const { return base() == o.base(); }

// Appends a comma to each stringised name; the trailing comma is allowed inside the braces, and
// names is deduced as a std::array of const char*, converted to string_view in enum_name. BW_ENUM
// below closes the enclosing namespace and reopens common::model, so it only works at namespace
// scope inside common::model.
#define BW_PP_STRINGIFY_COMMA(x) #x,
// A plain enumeration with its variants in tag order.
#define BW_ENUM(Type, ...)                                                                                             \
    enum class Type : uint8_t { __VA_ARGS__ };                                                                         \
    }                                                                                                                  \
    namespace common::reflect {                                                                                        \
    template <> struct EnumInfo<::common::model::Type> {                                                               \
        static constexpr std::string_view type_name = #Type;                                                           \
        static constexpr std::array names{BW_PP_FOR_EACH(BW_PP_STRINGIFY_COMMA, __VA_ARGS__)};                         \
        static_assert(names.size() > 0);                                                                               \
    };                                                                                                                 \
    }                                                                                                                  \
    namespace common::model {
