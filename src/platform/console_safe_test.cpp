#include "platform/console_safe.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cp437.h"

namespace vls {
namespace {

std::string shown(u8 c) {
    ConsoleBytes b = console_safe_bytes(c);
    return std::string(b.bytes.begin(), b.bytes.begin() + static_cast<long>(b.size));
}

TEST(ConsoleSafe, KeepsLineControlsAndAscii) {
    for (u8 c : {u8{'\r'}, u8{'\n'}, u8{'\b'}, u8{'\t'}, u8{7}, u8{' '}, u8{'A'}, u8{'~'}})
        EXPECT_EQ(shown(c), std::string(1, static_cast<char>(c))) << int(c);
}

TEST(ConsoleSafe, ShowsOtherBytesAsPcGlyphs) {
    struct Case {
        u8 c;
        const char* utf8;
    };
    const Case cases[] = {
        {0x1B, "\u2190"}, {0x00, " "},      {0x01, "\u263A"}, {0x0C, "\u2640"}, {0x7F, "\u2302"},
        {0x80, "\u00C7"}, {0x9E, "\u20A7"}, {0xB3, "\u2502"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"},
        {0xE6, "\u00B5"}, {0xF9, "\u2219"}, {0xFA, "\u00B7"}, {0xFF, "\u00A0"},
    };
    for (const Case& k : cases) EXPECT_EQ(shown(k.c), k.utf8) << int(k.c);
}

// Whatever a file holds, what reaches the terminal has no C0 control other
// than the five kept ones, no DEL and no C1 control (U+0080 to U+009F, which
// terminals also act on), and is valid UTF-8.
TEST(ConsoleSafe, NothingElseReachesTheTerminalAsAControl) {
    for (int c = 0; c < 256; ++c) {
        ConsoleBytes b = console_safe_bytes(static_cast<u8>(c));
        ASSERT_GE(b.size, 1u);
        if (b.size == 1) {
            u8 x = b.bytes[0];
            EXPECT_TRUE((x >= 0x20 && x < 0x7F) || x == '\r' || x == '\n' || x == '\b' ||
                        x == '\t' || x == 7)
                << c;
            continue;
        }
        char32_t cp = b.size == 2 ? (b.bytes[0] & 0x1Fu) << 6 | (b.bytes[1] & 0x3Fu)
                                  : (b.bytes[0] & 0x0Fu) << 12 | (b.bytes[1] & 0x3Fu) << 6 |
                                        (b.bytes[2] & 0x3Fu);
        EXPECT_EQ(b.bytes[0] >> (b.size == 2 ? 5 : 4), b.size == 2 ? 0x6 : 0xE) << c;
        for (std::size_t i = 1; i < b.size; ++i) EXPECT_EQ(b.bytes[i] >> 6, 2) << c;
        EXPECT_GE(cp, b.size == 2 ? 0xA0u : 0x800u) << c;  // shortest form, no C1 control
        EXPECT_EQ(cp, cp437_to_unicode(static_cast<u8>(c))) << c;
    }
}

}  // namespace
}  // namespace vls
