/*
 * Translates between code page 437 codes and Unicode, the reverse lookup searching the forward one
 * so that the two directions cannot disagree.
 */
#include "cp437.h"

#include <array>

#include "base/cp437_table.h"

namespace vlsfont {

namespace {

// Codes 0 to 31 keep only the glyphs the program prints (3 to 6, 21).
constexpr std::array<char32_t, 32> kLow = {0, 0, 0, 0x2665, 0x2666, 0x2663, 0x2660, 0, 0, 0, 0,
                                           0, 0, 0, 0,      0,      0,      0,      0, 0, 0, 0x00A7,
                                           0, 0, 0, 0,      0,      0,      0,      0, 0, 0};

}  // namespace

char32_t cp437_unicode(int code) {
    if (code < 0 || code > 255) return 0;
    if (code < 32) return kLow[code];
    return vls::kCp437Unicode[code];
}

std::optional<int> cp437_code(char32_t u) {
    // Zero is what codes without a glyph map to, so without this test a search for it would return
    // code 0 as a match.
    if (u == 0) return std::nullopt;
    for (int c = 0; c < 256; ++c)
        if (cp437_unicode(c) == u) return c;
    return std::nullopt;
}

bool is_printable(int code) {
    return (code >= 32 && code <= 255) || (code >= 3 && code <= 6) || code == 21;
}

bool is_blank(int code) {
    return code == 0x20 || code == 0xFF;
}

}  // namespace vlsfont
