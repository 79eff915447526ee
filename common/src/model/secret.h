// Text that must never be shown: a player's key. On the wire it is plain text,
// byte for byte; its debug and JSON forms are *** whatever the field holding it
// is called, so no log record, dump or tool output prints it by accident. The
// text itself comes out only through reveal(), which is easy to look for.
#pragma once

#include "reflect/reflect.h"

#include <string>
#include <utility>

namespace common::model {

class Secret {
  public:
    Secret() = default;
    // Implicit: wrapping a text hides it, which is never the dangerous way.
    Secret(std::string text) : text_(std::move(text)) {}
    Secret(const char* text) : text_(text) {}

    const std::string& reveal() const { return text_; }
    bool empty() const { return text_.empty(); }

    static constexpr bool masked = true;
    BW_TUPLE(Secret, text_)

  private:
    std::string text_;
};

}  // namespace common::model
