/*
 * Splits identifiers into words by character class and rebuilds them as spaced title case or
 * underscore-joined lower case. split_words scans the text once, cutting at separators and at
 * class changes. The two converters only re-case and join its slices, which are views into the
 * caller's text.
 */
#include "model/words.h"

namespace common::model {

namespace {

enum class Class { Lower, Upper, Digit, Other };

Class classify(char c) {
    if (c >= 'a' && c <= 'z') return Class::Lower;
    if (c >= 'A' && c <= 'Z') return Class::Upper;
    if (c >= '0' && c <= '9') return Class::Digit;
    return Class::Other;  // non-ASCII bytes stay inside their word
}

bool is_separator(char c) { return c == '_' || c == '-' || c == ' '; }

// True when a word boundary lies between text[i] and text[i + 1].
bool boundary_after(std::string_view text, size_t i) {
    Class a = classify(text[i]);
    Class b = classify(text[i + 1]);
    if (a == Class::Lower && (b == Class::Upper || b == Class::Digit)) return true;
    if (a == Class::Upper && b == Class::Digit) return true;
    if (a == Class::Digit && (b == Class::Lower || b == Class::Upper)) return true;
    // End of an acronym: in HTMLParser, at i on 'L' the next 'P' is followed by 'a', so the cut
    // falls between L and P.
    if (a == Class::Upper && b == Class::Upper && i + 2 < text.size() && classify(text[i + 2]) == Class::Lower)
        return true;
    return false;
}

char lower(char c) { return classify(c) == Class::Upper ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return classify(c) == Class::Lower ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    size_t start = 0;
    auto flush = [&](size_t end) {
        if (end > start) words.push_back(text.substr(start, end - start));
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (is_separator(text[i])) {
            flush(i);
            start = i + 1;
        } else if (i + 1 < text.size() && !is_separator(text[i + 1]) && boundary_after(text, i)) {
            flush(i + 1);
            start = i + 1;
        }
    }
    // Flushes the last word; empty input or trailing separators add nothing.
    flush(text.size());
    return words;
}

std::string to_title_case(std::string_view text) {
    std::string out;
    for (std::string_view w : split_words(text)) {
        if (!out.empty()) out += ' ';
        // w[0] always exists because flush never pushes an empty slice; case changes touch only
        // ASCII letters.
        out += upper(w[0]);
        for (size_t i = 1; i < w.size(); ++i) out += lower(w[i]);
    }
    return out;
}

std::string to_snake_case(std::string_view text) {
    std::string out;
    for (std::string_view w : split_words(text)) {
        if (!out.empty()) out += '_';
        for (char c : w) out += lower(c);
    }
    return out;
}

}  // namespace common::model
