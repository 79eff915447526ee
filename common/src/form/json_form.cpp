#include "form/json_form.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace common::form::jdetail {

void fail(std::string_view what, const Json& j) {
    std::string shown = j.dump();
    if (shown.size() > 80) shown = shown.substr(0, 77) + "...";
    throw JsonFormError(std::string(what) + " at " + shown);
}

Json float_to_json(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    // The shortest decimal that reads back as this float, widened from that
    // text so the JSON shows 2.8 rather than 2.799999952316284.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    return d;
}

float float_from_json(const Json& j) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (s == "inf") return std::numeric_limits<float>::infinity();
        if (s == "-inf") return -std::numeric_limits<float>::infinity();
        fail("expected a number", j);
    }
    if (!j.is_number()) fail("expected a number", j);
    double d = j.get<double>();
    // Values past the float range would be undefined to convert; values that
    // round to FLT_MAX are still accepted.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()) * (1.0 + 0x1p-24))
        fail("number out of f32 range", j);
    return static_cast<float>(d);
}

}  // namespace common::form::jdetail
