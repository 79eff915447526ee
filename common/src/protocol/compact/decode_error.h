// Why a compact decode failed: a value, never an exception or a stop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common::protocol::compact {

enum class DecodeErrorKind : uint8_t {
    UnexpectedEnd,       // the input ended; `needed` more bytes were required
    InvalidIntegerType,  // a marker wider than the target integer
    InvalidMarker,       // byte 255 where an integer marker was expected
    InvalidBool,         // a bool byte other than 0 or 1
    UnexpectedVariant,   // a tag outside the type's range
    InvalidUtf8,         // text that is not UTF-8
    SizeTooLarge,        // a length that cannot be represented in memory
};

struct DecodeError {
    DecodeErrorKind kind = DecodeErrorKind::UnexpectedEnd;
    uint64_t needed = 0;         // UnexpectedEnd
    uint32_t expected_bits = 0;  // InvalidIntegerType
    uint32_t found_bits = 0;     // InvalidIntegerType
    uint64_t found = 0;          // InvalidMarker, InvalidBool, UnexpectedVariant, SizeTooLarge
    std::string_view type_name;  // UnexpectedVariant
    uint32_t max_tag = 0;        // UnexpectedVariant: allowed 0..max_tag

    static DecodeError end(uint64_t needed) {
        DecodeError e;
        e.kind = DecodeErrorKind::UnexpectedEnd;
        e.needed = needed;
        return e;
    }
    static DecodeError integer_type(uint32_t expected, uint32_t found) {
        DecodeError e;
        e.kind = DecodeErrorKind::InvalidIntegerType;
        e.expected_bits = expected;
        e.found_bits = found;
        return e;
    }
    static DecodeError with_value(DecodeErrorKind kind, uint64_t found) {
        DecodeError e;
        e.kind = kind;
        e.found = found;
        return e;
    }
    static DecodeError variant(std::string_view type_name, uint32_t max_tag, uint64_t found) {
        DecodeError e;
        e.kind = DecodeErrorKind::UnexpectedVariant;
        e.type_name = type_name;
        e.max_tag = max_tag;
        e.found = found;
        return e;
    }

    std::string text() const;
    bool operator==(const DecodeError&) const = default;
};

}  // namespace common::protocol::compact
