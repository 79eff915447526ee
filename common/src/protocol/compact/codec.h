// The compact encoding of every value form the protocol uses.
//
//   put(sink, value)    writes a value into a SizeCounter or a Writer
//   get(reader, value)  reads a value in place; on failure the reader holds the
//                       error and the value is left partly read
//   encode(value)       size pass, one allocation, write pass
//   decode<T>(bytes)    the value, or the first decode error
//
// Records, tagged unions and enumerations are walked through their reflect
// descriptions; containers and integers follow the table of value forms.
#pragma once

#include "protocol/compact/reader.h"
#include "protocol/compact/writer.h"
#include "reflect/reflect.h"
#include "util/utf8.h"

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace common::protocol::compact {

namespace detail {
template <class T, template <class...> class Tmpl> struct is_spec : std::false_type {};
template <template <class...> class Tmpl, class... A> struct is_spec<Tmpl<A...>, Tmpl> : std::true_type {};
template <class T, template <class...> class Tmpl> inline constexpr bool is_spec_v =
    is_spec<std::remove_cv_t<T>, Tmpl>::value;

// Declared counts never reserve more than this many bytes up front; the rest
// grows as elements actually arrive.
inline constexpr size_t kReserveLimitBytes = 1 << 20;

template <class T> constexpr uint32_t bits_of() { return sizeof(T) * 8; }

// Ids and type keys are short ASCII: checked here without a call.
inline bool is_short_ascii(const uint8_t* p, size_t n) {
    if (n > 16) return false;
    uint8_t any = 0;
    for (size_t i = 0; i < n; ++i) any |= p[i];
    return any < 0x80;
}
}  // namespace detail

template <class T> struct Unsupported : std::false_type {};

// ---- encoding ----------------------------------------------------------------

template <class S, class T> void put(S& s, const T& v);

template <class S> void put_len(S& s, size_t n) { s.put_varint(n); }

template <class S, class Seq> void put_seq(S& s, const Seq& seq) {
    put_len(s, seq.size());
    for (const auto& e : seq) put(s, e);
}

template <class S, class T> void put(S& s, const T& v) {
    namespace d = detail;
    using namespace common::reflect;
    if constexpr (std::is_same_v<T, bool>) {
        s.put_u8(v ? 1 : 0);
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        s.put_u8(v);
    } else if constexpr (std::is_same_v<T, uint16_t> || std::is_same_v<T, uint32_t> || std::is_same_v<T, uint64_t>) {
        s.put_varint(v);
    } else if constexpr (std::is_same_v<T, int16_t>) {
        auto u = static_cast<uint16_t>((static_cast<uint16_t>(v) << 1) ^ static_cast<uint16_t>(v >> 15));
        s.put_varint(u);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        auto u = (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
        s.put_varint(u);
    } else if constexpr (std::is_same_v<T, float>) {
        uint32_t bits = std::bit_cast<uint32_t>(v);
        uint8_t b[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
        s.put_raw(b, 4);
    } else if constexpr (std::is_same_v<T, std::string>) {
        put_len(s, v.size());
        s.put_raw(v.data(), v.size());
    } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        put_len(s, v.size());
        s.put_raw(v.data(), v.size());
    } else if constexpr (d::is_spec_v<T, std::vector> || d::is_spec_v<T, std::set>) {
        put_seq(s, v);
    } else if constexpr (d::is_spec_v<T, std::map>) {
        put_len(s, v.size());
        for (const auto& [k, val] : v) {
            put(s, k);
            put(s, val);
        }
    } else if constexpr (d::is_spec_v<T, std::optional>) {
        if (v) {
            s.put_u8(1);
            put(s, *v);
        } else {
            s.put_u8(0);
        }
    } else if constexpr (d::is_spec_v<T, std::pair>) {
        put(s, v.first);
        put(s, v.second);
    } else if constexpr (d::is_spec_v<T, std::tuple>) {
        std::apply([&](const auto&... e) { (put(s, e), ...); }, v);
    } else if constexpr (Enum<T>) {
        s.put_varint(static_cast<uint32_t>(v));
    } else if constexpr (TaggedUnion<T>) {
        s.put_varint(static_cast<uint32_t>(v.index()));
        std::visit([&](const auto& alt) { put(s, alt); }, v.base());
    } else if constexpr (Record<T>) {
        for_each_field(v, [&](std::string_view, const auto& f) { put(s, f); });
    } else {
        static_assert(Unsupported<T>::value, "type has no compact encoding");
    }
}

template <class T> size_t encoded_size(const T& v) {
    SizeCounter c;
    put(c, v);
    return c.size();
}

// Size pass, then exactly one allocation for the write pass.
template <class T> std::vector<uint8_t> encode(const T& v) {
    std::vector<uint8_t> out;
    out.reserve(encoded_size(v));
    Writer w(out);
    put(w, v);
    return out;
}

// ---- decoding ----------------------------------------------------------------

template <class T> void get(Reader& r, T& v);

// Reads a length, failing early when it cannot fit in memory at all.
inline size_t get_len(Reader& r) {
    uint64_t n = r.get_varint(64);
    if constexpr (sizeof(size_t) < 8) {
        if (n > SIZE_MAX) {
            r.fail(DecodeError::with_value(DecodeErrorKind::SizeTooLarge, n));
            return 0;
        }
    }
    return static_cast<size_t>(n);
}

template <class T> size_t sane_reserve(const Reader& r, size_t declared) {
    size_t by_input = r.remaining();  // every element takes at least one byte
    size_t by_budget = detail::kReserveLimitBytes / sizeof(T);
    return std::min({declared, by_input, by_budget > 0 ? by_budget : size_t{1}});
}

template <class TU, size_t... I> void get_alternative(Reader& r, TU& v, size_t tag, std::index_sequence<I...>) {
    auto one = [&]<size_t K>(std::integral_constant<size_t, K>) {
        if (tag == K) get(r, v.base().template emplace<K>());
    };
    (one(std::integral_constant<size_t, I>{}), ...);
}

template <class T> void get(Reader& r, T& v) {
    namespace d = detail;
    using namespace common::reflect;
    if (!r.ok()) return;
    if constexpr (std::is_same_v<T, bool>) {
        uint8_t b = r.get_u8();
        if (b > 1) r.fail(DecodeError::with_value(DecodeErrorKind::InvalidBool, b));
        v = b == 1;
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        v = r.get_u8();
    } else if constexpr (std::is_same_v<T, uint16_t> || std::is_same_v<T, uint32_t> || std::is_same_v<T, uint64_t>) {
        v = static_cast<T>(r.get_varint(d::bits_of<T>()));
    } else if constexpr (std::is_same_v<T, int16_t>) {
        auto u = static_cast<uint16_t>(r.get_varint(16));
        v = static_cast<int16_t>(static_cast<uint16_t>((u >> 1) ^ static_cast<uint16_t>(0u - (u & 1u))));
    } else if constexpr (std::is_same_v<T, int64_t>) {
        uint64_t u = r.get_varint(64);
        v = static_cast<int64_t>((u >> 1) ^ (0 - (u & 1)));
    } else if constexpr (std::is_same_v<T, float>) {
        const uint8_t* p = r.take(4);
        if (!p) return;
        uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        v = std::bit_cast<float>(bits);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::vector<uint8_t>>) {
        size_t n = get_len(r);
        const uint8_t* p = r.take(n);
        if (!p) return;
        if constexpr (std::is_same_v<T, std::string>) {
            std::string_view text(reinterpret_cast<const char*>(p), n);
            if (!detail::is_short_ascii(p, n) && !common::is_valid_utf8(text)) {
                r.fail(DecodeError::with_value(DecodeErrorKind::InvalidUtf8, 0));
                return;
            }
            v.assign(text);
        } else {
            v.assign(p, p + n);
        }
    } else if constexpr (d::is_spec_v<T, std::vector>) {
        size_t n = get_len(r);
        v.clear();
        v.reserve(sane_reserve<typename T::value_type>(r, n));
        for (size_t i = 0; i < n && r.ok(); ++i) get(r, v.emplace_back());
    } else if constexpr (d::is_spec_v<T, std::set>) {
        size_t n = get_len(r);
        v.clear();
        // Encoders write sets in order, so the end is the right hint.
        for (size_t i = 0; i < n && r.ok(); ++i) {
            typename T::value_type e{};
            get(r, e);
            if (r.ok()) v.emplace_hint(v.end(), std::move(e));
        }
    } else if constexpr (d::is_spec_v<T, std::map>) {
        size_t n = get_len(r);
        v.clear();
        // Ordered keys append at the end; a repeated key takes the later value.
        for (size_t i = 0; i < n && r.ok(); ++i) {
            typename T::key_type k{};
            get(r, k);
            if (!r.ok()) break;
            auto it = v.try_emplace(v.end(), std::move(k));
            get(r, it->second);
        }
    } else if constexpr (d::is_spec_v<T, std::optional>) {
        uint8_t tag = r.get_u8();
        if (!r.ok()) return;
        if (tag == 0) {
            v.reset();
        } else if (tag == 1) {
            get(r, v.emplace());
        } else {
            r.fail(DecodeError::variant("Option", 1, tag));
        }
    } else if constexpr (d::is_spec_v<T, std::pair>) {
        get(r, v.first);
        get(r, v.second);
    } else if constexpr (d::is_spec_v<T, std::tuple>) {
        std::apply([&](auto&... e) { (get(r, e), ...); }, v);
    } else if constexpr (Enum<T>) {
        uint64_t tag = r.get_varint(32);
        if (!r.ok()) return;
        constexpr size_t count = enum_count<T>();
        if (tag >= count) {
            r.fail(DecodeError::variant(EnumInfo<T>::type_name, static_cast<uint32_t>(count - 1), tag));
            return;
        }
        v = static_cast<T>(tag);
    } else if constexpr (TaggedUnion<T>) {
        uint64_t tag = r.get_varint(32);
        if (!r.ok()) return;
        constexpr size_t count = std::variant_size_v<typename T::variant_base>;
        if (tag >= count) {
            r.fail(DecodeError::variant(T::type_name, static_cast<uint32_t>(count - 1), tag));
            return;
        }
        get_alternative(r, v, static_cast<size_t>(tag), std::make_index_sequence<count>{});
    } else if constexpr (Record<T>) {
        for_each_field(v, [&](std::string_view, auto& f) { get(r, f); });
    } else {
        static_assert(Unsupported<T>::value, "type has no compact encoding");
    }
}

// Decodes one value from the front of `bytes`; `consumed` (if given) receives
// the number of bytes the value took.
template <class T> struct DecodeResult {
    std::optional<T> value;
    std::optional<DecodeError> error;
    size_t consumed = 0;
};

template <class T> DecodeResult<T> decode(std::span<const uint8_t> bytes) {
    Reader r(bytes);
    DecodeResult<T> out;
    get(r, out.value.emplace());
    if (r.ok()) {
        out.consumed = bytes.size() - r.remaining();
    } else {
        out.value.reset();
        out.error = r.error();
    }
    return out;
}

}  // namespace common::protocol::compact

// Compiled once, in codec_instances.cpp: the packet and the records sent whole
// (the bundle, an inventory, a market page), which every file that encodes or
// decodes them would otherwise instantiate again.
namespace common::protocol {
struct Packet;
struct MarketLot;
}  // namespace common::protocol
namespace common::model {
struct AssetsFile;
struct PlayerInventory;
}  // namespace common::model

#define BW_COMPACT_INSTANCES(PREFIX, T)                                                                                \
    PREFIX template void put(SizeCounter&, const T&);                                                                  \
    PREFIX template void put(Writer&, const T&);                                                                       \
    PREFIX template void get(Reader&, T&);                                                                             \
    PREFIX template size_t encoded_size(const T&);                                                                     \
    PREFIX template std::vector<uint8_t> encode(const T&);                                                             \
    PREFIX template DecodeResult<T> decode<T>(std::span<const uint8_t>);

namespace common::protocol::compact {
BW_COMPACT_INSTANCES(extern, Packet)
BW_COMPACT_INSTANCES(extern, model::AssetsFile)
BW_COMPACT_INSTANCES(extern, model::PlayerInventory)
BW_COMPACT_INSTANCES(extern, std::vector<MarketLot>)
}  // namespace common::protocol::compact
