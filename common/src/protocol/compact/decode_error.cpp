/*
 * Renders a decode error as one line of text, reading only the fields that its kind sets.
 */
#include "protocol/compact/decode_error.h"

#include <fmt/format.h>

namespace common::protocol::compact {

std::string DecodeError::text() const {
    switch (kind) {
    case DecodeErrorKind::UnexpectedEnd:
        // The noun agrees with the count: needed 1 gives "1 more byte needed", while 3 gives "3
        // more bytes needed".
        return fmt::format("unexpected end of input: {} more byte{} needed", needed, needed == 1 ? "" : "s");
    case DecodeErrorKind::InvalidIntegerType:
        return fmt::format("invalid integer type: expected u{}, found u{}", expected_bits, found_bits);
    case DecodeErrorKind::InvalidMarker: return fmt::format("invalid integer marker 0x{:02X}", found);
    case DecodeErrorKind::InvalidBool: return fmt::format("invalid boolean value {}", found);
    case DecodeErrorKind::UnexpectedVariant:
        return fmt::format("unexpected variant {} for {} (allowed 0..{})", found, type_name, max_tag);
    case DecodeErrorKind::InvalidUtf8: return "invalid UTF-8 text";
    case DecodeErrorKind::SizeTooLarge: return fmt::format("size {} cannot be represented", found);
    }
    // Reached only when kind holds a value outside the enumeration, since every named kind returns
    // above.
    return "unknown decode error";
}

}  // namespace common::protocol::compact
