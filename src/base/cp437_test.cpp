/*
 * Checks the code page 437 mappings in both directions, and the UTF-8 encoder. A table of chosen
 * codes pins the screen character and the font glyph separately, a sweep over the 256 codes leads
 * each glyph back to its code, and a last table covers encodings of one to four bytes.
 */
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace vls {
namespace {

TEST(Cp437, MapsTheCodesThatAreEasyToGetWrong) {
    struct Case {
        int code;
        char32_t shown, glyph;  // on the screen; as a font glyph
    } cases[] = {
        {0x00, 0, 0},           {0x01, 0x263A, 0},      {0x07, 0x2022, 0},
        {0x1B, 0x2190, 0},      {0x03, 0x2665, 0x2665}, {0x04, 0x2666, 0x2666},
        {0x05, 0x2663, 0x2663}, {0x06, 0x2660, 0x2660}, {0x15, 0x00A7, 0x00A7},
        {0x7F, 0x2302, 0x2302}, {0x9E, 0x20A7, 0x20A7}, {0xA9, 0x2310, 0x2310},
        {0xE1, 0x00DF, 0x00DF}, {0xE6, 0x00B5, 0x00B5}, {0xED, 0x03C6, 0x03C6},
        {0xF9, 0x2219, 0x2219}, {0xFA, 0x00B7, 0x00B7}, {0xFF, 0x00A0, 0x00A0},
        {0xB3, 0x2502, 0x2502}, {0xC5, 0x253C, 0x253C}, {0xDB, 0x2588, 0x2588},
        {0xDC, 0x2584, 0x2584}, {0xDD, 0x258C, 0x258C}, {0x41, 'A', 'A'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437_to_unicode(static_cast<u8>(c.code)), c.shown) << c.code;
        EXPECT_EQ(cp437_glyph(c.code), c.glyph) << c.code;
    }
}

TEST(Cp437, EveryPrintableCodeHasItsOwnCharacterBothWays) {
    for (int c = 0; c < 256; ++c) {
        // Glyph 0 stands for "no glyph", so a code that is_printable refuses must give exactly
        // that.
        if (!is_printable(c)) {
            EXPECT_EQ(cp437_glyph(c), 0u) << c;
            continue;
        }
        ASSERT_NE(cp437_glyph(c), 0u) << c;
        // Coming back to c also proves that no two printable codes share a glyph, since a shared
        // one could return only one of them.
        EXPECT_EQ(cp437_glyph_code(cp437_glyph(c)), c) << c;
    }
    // Unicode controls and the graphic forms of the codes that act on the
    // printer have no glyph code: the arrow of ESC is not ESC.
    for (char32_t u : {U'\0', U'\x07', U'\x1b', U'\u2190', U'\u263A', U'\u20AC'})
        EXPECT_FALSE(cp437_glyph_code(u)) << static_cast<unsigned>(u);
}

TEST(Cp437, Utf8OfEachLength) {
    struct Case {
        char32_t c;
        const char* utf8;
    } cases[] = {{U'A', "A"},
                 {U'\u00E9', "\xc3\xa9"},
                 {U'\u2500', "\xe2\x94\x80"},
                 {U'\U0001F600', "\xf0\x9f\x98\x80"}};
    for (const Case& c : cases) {
        // Four bytes hold the longest sequence. The string is built from the returned length, so
        // no closing NUL is needed.
        char out[4];
        EXPECT_EQ(std::string(out, encode_utf8(c.c, out)), c.utf8);
    }
}

}  // namespace
}  // namespace vls
