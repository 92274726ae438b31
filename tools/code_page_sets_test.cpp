// The font sets of the other code pages (fonts/cpN) and what vlsfont does
// for a code page: every file loads and checks, is printer-safe, and has a
// glyph of its own for every letter of its code page; box codes join by
// their character, not their code.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "accents.h"
#include "base/code_page.h"
#include "box_drawing.h"
#include "cell_glyph.h"
#include "font_file.h"
#include "program_check.h"
#include "safe_dots.h"

namespace vlsfont {
namespace {

std::vector<vls::u8> read_set_font(int page, int n) {
    std::ifstream in(std::string(VLS_SOURCE_DIR) + "/fonts/cp" + std::to_string(page) + "/FONT" +
                         std::to_string(n),
                     std::ios::binary);
    return std::vector<vls::u8>(std::istreambuf_iterator<char>(in), {});
}

// Whether Unicode character u is a letter of the scripts of the sets.
bool is_letter(char32_t u) {
    return (u >= 0xC0 && u <= 0x24F && u != 0xD7 && u != 0xF7) || (u >= 0x386 && u <= 0x3CE) ||
           (u >= 0x400 && u <= 0x45F);
}

TEST(CodePageSets, EveryFaceLoadsIsSafeAndDrawsEachLetterOfItsCodePage) {
    for (const vls::CodePage& page : vls::kCodePages) {
        if (page.number == 437) continue;
        for (int n = 0; n < 32; ++n) {
            SCOPED_TRACE("cp" + std::to_string(page.number) + "/FONT" + std::to_string(n));
            std::vector<vls::u8> bytes = read_set_font(page.number, n);
            ASSERT_FALSE(bytes.empty());
            EXPECT_LE(bytes.size(), 14037u);
            EXPECT_TRUE(program_loads(bytes));
            FontFile font = read_font_file(bytes);
            ASSERT_EQ(font.problems, std::vector<std::string>{});
            std::array<CellGlyph, 256> g = cell_glyphs(font);
            int adjacent = 0;
            for (int c = 0; c < 256; ++c)
                if (vls::is_printable(c)) adjacent += count_adjacent(g[c]).neighbours;
            EXPECT_EQ(adjacent, 0);
            // FONT17 holds 20h to 7Eh only, in every set.
            if (n == 17) continue;
            // A letter where code page 437 has another one is not the
            // glyph of the code page 437 font: the set is drawn anew.
            std::ifstream in437(std::string(VLS_SOURCE_DIR) + "/fonts/FONT" + std::to_string(n),
                                std::ios::binary);
            std::array<CellGlyph, 256> g437 =
                cell_glyphs(read_font_file({std::istreambuf_iterator<char>(in437), {}}));
            for (int c = 0x80; c < 256; ++c) {
                const char32_t u = vls::code_page_to_unicode(page, static_cast<vls::u8>(c));
                if (!is_letter(u)) continue;
                EXPECT_TRUE(g[c].has_ink()) << hex_code(c);
                EXPECT_FALSE(g[c] == g['?']) << hex_code(c) << " prints as '?'";
                if (u != vls::cp437_to_unicode(static_cast<vls::u8>(c)) &&
                    is_letter(vls::cp437_to_unicode(static_cast<vls::u8>(c)))) {
                    EXPECT_FALSE(g[c] == g437[c]) << hex_code(c) << " is code page 437's glyph";
                }
            }
        }
    }
}

TEST(CodePageSets, BoxCodesJoinByTheirCharacter) {
    const vls::CodePage& p852 = *vls::find_code_page(852);
    const vls::CodePage& p737 = *vls::find_code_page(737);
    struct Case {
        const vls::CodePage& page;
        int code, box437;  // 0: not a joining glyph there
    } cases[] =
        {
            {vls::kCp437, 0xC5, 0xC5}, {vls::kCp437, 0xF4, 0xF4}, {p852, 0xC5, 0xC5},
            {p852, 0xB5, 0},           {p852, 0xD9, 0xD9},        {p852, 0xB9, 0xB9},
            {p737, 0xF4, 0},  // the integral's top half of 437 is a Greek capital
            {p737, 0xDB, 0xDB},
        };
    for (const Case& c : cases) {
        EXPECT_EQ(joining_437_code(c.page, c.code), c.box437) << c.page.number << " " << c.code;
        EXPECT_EQ(is_joining_code(c.page, c.code), c.box437 != 0);
    }
}

TEST(CodePageSets, AccentedSmallLettersFindTheirBaseInTheirCodePage) {
    const vls::CodePage& p852 = *vls::find_code_page(852);
    const vls::CodePage& p737 = *vls::find_code_page(737);
    EXPECT_EQ(accent_base(0x82), 'e');         // é in 437
    EXPECT_EQ(accent_base(0xA7, p852), 'z');   // ž
    EXPECT_EQ(accent_base(0x85, p852), 'u');   // ů, where 437 has à
    EXPECT_EQ(accent_base(0x88, p852), 0);     // ł: a stroke, not an accent above
    EXPECT_EQ(accent_base(0xE1, p737), 0x98);  // ά on α
    EXPECT_EQ(accent_base(0x8E, p852), 0);     // Ä: capitals keep their design
}

TEST(CodePageSets, InkOutsideTheMainStripsTakesOneStripASide) {
    CellGlyph g;
    g.width = 4;
    for (int y : {7, 8, 10, 11, 12, 20, 29, 36, 37, 40}) g.set(1, y);
    const std::size_t before = to_record(g).strips.size();
    pin_pitch_outside(g);
    for (int y = 0; y < kLineDots; ++y) {
        const bool outside = y < kMainRow || y > kMainRow + 23;
        if (outside && g.rows[y]) {
            EXPECT_EQ(y % 3, 0) << y;
        }
    }
    // Above: 7, 8 to 6 and 10, 11 to 9; below: 37 to 39, 40 to 42; the main
    // rows stay.
    for (int y : {6, 9, 12, 20, 29, 36, 39, 42}) EXPECT_TRUE(g.dot(1, y)) << y;
    EXPECT_EQ(before, 3u + 2u + 2u);  // two row classes above, two below
    EXPECT_EQ(to_record(g).strips.size(), 3u + 1u + 1u);
}

}  // namespace
}  // namespace vlsfont
