#include "form/debug_form.h"

#include <fmt/format.h>

namespace common::form {

void append_quoted(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += fmt::format("\\u{{{:x}}}", c);
            else
                out += c;
        }
    }
    out += '"';
}

}  // namespace common::form
