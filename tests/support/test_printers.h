// Lets GoogleTest print shared records and unions in their debug form when an
// expectation fails, instead of as raw bytes.
#pragma once

#include "form/debug_form.h"
#include "protocol/compact/decode_error.h"
#include "protocol/packet.h"

#include <ostream>

namespace common::model {
template <class T>
requires reflect::Record<T> || reflect::TaggedUnion<T>
void PrintTo(const T& value, std::ostream* os) { *os << form::debug_string(value); }
}  // namespace common::model

namespace common::protocol {
template <class T>
requires reflect::Record<T> || reflect::TaggedUnion<T>
void PrintTo(const T& value, std::ostream* os) { *os << form::debug_string(value); }
}  // namespace common::protocol

namespace common::protocol::compact {
inline void PrintTo(const DecodeError& e, std::ostream* os) { *os << e.text(); }
}  // namespace common::protocol::compact
