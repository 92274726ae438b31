/*
 * Builds a small valid font, damages one detail at a time in its unscrambled bytes, and checks
 * which problem read_font_file reports first. The helpers find and rewrite glyph table entries
 * with the same numbering and bias that the reader uses, so a case can send a code to a chosen
 * offset. Sizes outside the limits are tested separately.
 */
#include "font_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "compile.h"
#include "fonts/font_format.h"

namespace vlsfont {
namespace {

std::vector<vls::u8> small_font() {
    std::array<CellGlyph, 256> glyphs;
    for (auto& g : glyphs) g = blank_glyph();
    glyphs['A'].width = 3;
    glyphs['A'].set(1, 20);
    std::string error;
    return write_font_file(glyphs, &error);
}

// Edits the plain bytes of a font file and scrambles it again.
std::vector<vls::u8> edited(const std::function<void(std::vector<vls::u8>&)>& edit) {
    std::vector<vls::u8> f = small_font();
    vls::unscramble(f.data(), f.size());
    edit(f);
    vls::scramble(f.data(), f.size());
    return f;
}

std::size_t entry_at(vls::u8 code) {
    return vls::kGlyphTableOffset + 2 * static_cast<std::size_t>(vls::glyph_entry_number(code));
}

// Makes the table entry of `code` lead to `offset`, stored low byte first as the reader expects:
// an entry of 1234h becomes 34h, 12h.
void point(std::vector<vls::u8>& f, vls::u8 code, vls::u16 offset) {
    vls::u16 e = vls::glyph_entry_for_offset(code, offset);
    f[entry_at(code)] = static_cast<vls::u8>(e & 0xFF);
    f[entry_at(code) + 1] = static_cast<vls::u8>(e >> 8);
}

// The offsets sit at the edges of the checks: f.size() is the first one outside the file, and
// f.size() - 2 leaves one byte after the width byte, where even a one-column strip needs two.
TEST(FontFile, ChecksEveryTableEntryAndStrip) {
    struct Case {
        const char* what;
        std::vector<vls::u8> file;
        const char* problem;  // nullptr: none
    } cases[] = {
        {"clean", small_font(), nullptr},
        {"identification", edited([](auto& f) { f[29] ^= 1; }),
         "identification text differs at byte 29"},
        {"byte 1 is never compared", edited([](auto& f) { f[1] = 'x'; }), nullptr},
        {"entry before the records", edited([](auto& f) { point(f, 'B', 100); }),
         "code 42h: table entry leads to offset 100"},
        {"entry past the end",
         edited([](auto& f) { point(f, 'B', static_cast<vls::u16>(f.size())); }),
         "code 42h: table entry leads"},
        {"strip past the end",
         edited([](auto& f) { point(f, 'B', static_cast<vls::u16>(f.size() - 2)); }),
         "code 42h: strip 0 runs past the end of the file"},
        {"row off the line", edited([](auto& f) {
             vls::u16 off = static_cast<vls::u16>((f[entry_at('A')] | f[entry_at('A') + 1] << 8) +
                                                  vls::glyph_bias('A'));
             // The byte at off holds the width, so the first strip's header follows it. Keeping
             // bit 7 preserves the number of strips, and clearing bit 4 makes the offset positive.
             f[off + 1] =
                 static_cast<vls::u8>((f[off + 1] & 0x80) | 0x0F);  // strip 0 down 15: row 27
         }),
         "code 41h: strip 0 lies on row 27, off the print line"},
    };
    for (const Case& c : cases) {
        FontFile f = read_font_file(c.file);
        if (!c.problem) {
            EXPECT_TRUE(f.problems.empty())
                << c.what << ": " << (f.problems.empty() ? "" : f.problems[0]);
            continue;
        }
        // Must stop the test when the list is empty, since problems[0] is read next.
        ASSERT_FALSE(f.problems.empty()) << c.what;
        EXPECT_NE(f.problems[0].find(c.problem), std::string::npos)
            << c.what << ": " << f.problems[0];
    }
}

TEST(FontFile, RefusesFilesOfTheWrongSize) {
    EXPECT_FALSE(read_font_file(std::vector<vls::u8>(100, 0)).problems.empty());
    std::vector<vls::u8> big = small_font();
    // One byte over the limit; the size is checked before anything is unscrambled, so the contents
    // do not matter.
    big.resize(14038, 0);
    EXPECT_NE(read_font_file(big).problems.at(0).find("more than 14037"), std::string::npos);
}

}  // namespace
}  // namespace vlsfont
