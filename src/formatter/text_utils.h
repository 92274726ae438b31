// Small text and number routines shared by the formatter.
#pragma once

#include "base/int16.h"
#include "base/text.h"

namespace vls {

constexpr i16 min_of(i16 a, i16 b) {
    return b <= a ? b : a;
}
constexpr i16 max_of(i16 a, i16 b) {
    return b >= a ? b : a;
}
constexpr u8 to_upper(u8 c) {
    return (c >= 'a' && c <= 'z') ? static_cast<u8>(c - 32) : c;
}
constexpr bool is_digit(u8 c) {
    return c >= '0' && c <= '9';
}
// Characters from index 1 up to the NUL (the LF counts).
i16 text_length(TextRef text);
// First index from i on whose character is neither space nor TAB.
i16 skip_blanks(TextRef text, i16 i);
// Whether the NUL-ended key matches text from position p on.
bool starts_with(const char* key, TextRef text, i16 p);

}  // namespace vls
