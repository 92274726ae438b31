/*
 * Checks the mapping against chosen pairs, then over all 256 codes, where is_printable must agree
 * with the table.
 */
#include "cp437.h"

#include <gtest/gtest.h>

namespace vlsfont {
namespace {

TEST(Cp437, MapsTheCodesThatAreEasyToGetWrong) {
    struct Case {
        int code;
        char32_t unicode;
    } cases[] = {
        {0x03, 0x2665}, {0x04, 0x2666}, {0x05, 0x2663}, {0x06, 0x2660}, {0x15, 0x00A7},
        {0x7F, 0x2302}, {0x9E, 0x20A7}, {0xA9, 0x2310}, {0xE1, 0x00DF}, {0xE6, 0x00B5},
        {0xED, 0x03C6}, {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFF, 0x00A0}, {0xB3, 0x2502},
        {0xC5, 0x253C}, {0xDB, 0x2588}, {0x41, 'A'},    {0x01, 0},      {0x07, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437_unicode(c.code), c.unicode) << c.code;
}

TEST(Cp437, EveryPrintableCodeHasItsOwnCharacter) {
    for (int c = 0; c < 256; ++c) {
        if (!is_printable(c)) {
            EXPECT_EQ(cp437_unicode(c), 0u) << c;
            continue;
        }
        ASSERT_NE(cp437_unicode(c), 0u) << c;
        // The search returns the lowest matching code, so if two codes shared a character the
        // higher one would come back as the lower and fail here.
        EXPECT_EQ(cp437_code(cp437_unicode(c)), c) << c;
    }
}

}  // namespace
}  // namespace vlsfont
