#include "form/json_form.h"

#include <charconv>

namespace common::form::jdetail {

void fail(std::string_view what, const Json& j) {
    std::string shown = j.dump();
    if (shown.size() > 80) shown = shown.substr(0, 77) + "...";
    throw JsonFormError(std::string(what) + " at " + shown);
}

double float_to_json(float v) {
    if (!std::isfinite(v)) return static_cast<double>(v);
    // The shortest decimal that reads back as this float, widened from that
    // text so the JSON shows 2.8 rather than 2.799999952316284.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    return d;
}

} // namespace common::form::jdetail
