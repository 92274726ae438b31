#include "fonts/font_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fonts/font_builder.h"
#include "fonts/font_format.h"
#include "platform/fake_files.h"

namespace vls {
namespace {

// A file of `size` zero bytes (as stored) that begins with the identification text.
std::string plain_file(std::size_t size) {
    std::string f(size, '\0');
    for (std::size_t i = 0; i < kFontIdLength && i < size; ++i)
        f[i] = static_cast<char>(kFontId[i]);
    return f;
}

std::string as_file(const std::vector<u8>& v) {
    return std::string(v.begin(), v.end());
}

struct LoaderRun {
    FakeFiles files;
    FontState font;
    std::array<u8, 16> after{};  // what lies behind the font record
};

TEST(LoadFont, UndoesTheXorChainFromOffset37) {
    LoaderRun t;
    std::string f = plain_file(600);
    f[36] = 0x41, f[37] = 0x03, f[38] = 0x07, f[39] = 0x0A;
    t.files.content["FONT1"] = f;
    ASSERT_TRUE(load_font(t.font, t.files, '1', ' '));
    const auto& area = t.font.font_area;
    EXPECT_EQ(area[36], 0x41);
    EXPECT_EQ(area[37], 0x42);
    EXPECT_EQ(area[38], 0x04);
    EXPECT_EQ(area[39], 0x0D);
}

TEST(LoadFont, OpensTheFileNamedByTheDigits) {
    struct Case {
        u8 c1, c2;
        const char* name;
        u8 number;
    };
    for (Case c :
         {Case{'1', ' ', "FONT1", 1}, Case{'3', '1', "FONT31", 31}, Case{'0', ' ', "FONT0", 0}}) {
        LoaderRun t;
        t.files.content[c.name] = plain_file(300);
        EXPECT_TRUE(load_font(t.font, t.files, c.c1, c.c2)) << c.name;
        EXPECT_EQ(t.files.opened, std::vector<std::string>{c.name});
        EXPECT_EQ(t.font.loaded_font, c.number) << c.name;
    }
}

TEST(LoadFont, IdentificationTest) {
    struct Case {
        const char* what;
        std::string file;
        bool loads;
    };
    std::string byte1 = plain_file(300), byte0 = byte1, byte29 = byte1;
    byte1[1] = 'x';
    byte0[0] = 'v';
    byte29[29] = '1';
    const std::vector<Case> cases = {
        {"byte 1 differs", byte1, true},
        {"byte 0 differs", byte0, false},
        {"byte 29 differs", byte29, false},
        {"30 bytes", plain_file(30), true},
        {"29 bytes", plain_file(29), false},
        {"1 byte", plain_file(1), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        LoaderRun t;
        // A valid font in memory before must not make a short file pass.
        t.files.content["FONT1"] = plain_file(300);
        ASSERT_TRUE(load_font(t.font, t.files, '1', ' '));
        t.files.content["FONT2"] = c.file;
        EXPECT_EQ(load_font(t.font, t.files, '2', ' '), c.loads) << c.what;
        EXPECT_EQ(t.font.loaded_font, 2) << c.what;
        if (c.loads) {
            EXPECT_EQ(t.font.font_area[1], kFontId[1]) << c.what;
        }
    }
}

TEST(LoadFont, MissingFileOrFailedCloseFails) {
    LoaderRun t;
    t.files.content["FONT1"] = plain_file(300);
    ASSERT_TRUE(load_font(t.font, t.files, '1', ' '));
    const GlyphTable* table = t.font.glyphs;
    EXPECT_FALSE(load_font(t.font, t.files, '7', ' '));
    EXPECT_EQ(t.font.loaded_font, 7);
    EXPECT_EQ(t.font.font_area[0], kFontId[0]);  // the previous font stays
    EXPECT_EQ(t.font.glyphs, table);

    // The area then holds bytes read but not decoded: no table for them.
    t.files.fail_fcb_close = true;
    EXPECT_FALSE(load_font(t.font, t.files, '1', ' '));
    EXPECT_EQ(t.font.glyphs, nullptr);
}

TEST(LoadFont, OversizedFileStaysInsideTheFontArea) {
    LoaderRun t;
    std::string f = as_file(make_test_font());
    f.resize(30000, '\xAA');
    t.files.content["FONT1"] = f;
    t.after.fill(5);
    ASSERT_TRUE(load_font(t.font, t.files, '1', ' '));
    // Nothing behind the area was overwritten.
    EXPECT_EQ(t.font.loaded_font, 1);
    std::array<u8, 16> fives;
    fives.fill(5);
    EXPECT_EQ(t.after, fives);
    EXPECT_EQ(font_byte(t.font, find_glyph(t.font, 'A')), 0x2C);
    EXPECT_EQ(font_byte(t.font, kFontFileMax), 0);
}

// A text kept in the area stands until a load succeeds in reading a file:
// a failed open leaves it, the next font replaces it. A text longer than
// the area is cut to it.
TEST(KeepText, StandsUntilAFontIsRead) {
    LoaderRun t;
    const std::string text = "panel\n";
    const u8* kept = keep_text(t.font, reinterpret_cast<const u8*>(text.data()), text.size());
    EXPECT_EQ(std::string(kept, kept + text.size()), text);
    EXPECT_EQ(t.font.glyphs, nullptr);
    EXPECT_FALSE(load_font(t.font, t.files, '1', ' '));
    EXPECT_EQ(std::string(kept, kept + text.size()), text) << "nothing read";
    t.files.content["FONT1"] = as_file(make_test_font());
    ASSERT_TRUE(load_font(t.font, t.files, '1', ' '));
    EXPECT_NE(t.font.glyphs, nullptr);
    EXPECT_TRUE(std::equal(kFontId.begin(), kFontId.end(), t.font.font_area.begin()))
        << "the font's bytes";

    const std::vector<u8> big(kFontAreaRoom + 100, 'x');
    kept = keep_text(t.font, big.data(), big.size());
    EXPECT_EQ(std::count(kept, kept + kFontAreaRoom, 'x'), static_cast<long>(kFontAreaRoom));
}

TEST(FindGlyph, AddsTheBiasToTheTableEntry) {
    struct Case {
        u8 code;
        int entry_number;
        u16 entry;
        u16 offset;
    };
    const std::vector<Case> cases = {
        {65, 131, 2000, 450},    // 1,550 below the entry
        {127, 255, 1234, 1234},  // no bias
        {128, 254, 4321, 4321},  // no bias
        {129, 252, 1000, 1025}, {255, 0, 600, 3775},
        {0, 1, 100, 62461},  // 100 - 3,175 modulo 65,536
    };
    std::vector<u8> f(1000, 0);
    for (std::size_t i = 0; i < kFontIdLength; ++i) f[i] = kFontId[i];
    for (const Case& c : cases) {
        f[kGlyphTableOffset + 2 * c.entry_number] = static_cast<u8>(c.entry & 0xFF);
        f[kGlyphTableOffset + 2 * c.entry_number + 1] = static_cast<u8>(c.entry >> 8);
    }
    scramble(f.data(), f.size());
    LoaderRun t;
    t.files.content["FONT1"] = as_file(f);
    ASSERT_TRUE(load_font(t.font, t.files, '1', ' '));
    for (const Case& c : cases) EXPECT_EQ(find_glyph(t.font, c.code), c.offset) << int{c.code};
}

TEST(FindGlyph, WidthBytesOfBuiltFontsAsLoaded) {
    FontBuilder b;
    b.set('W', Glyph{32, false, {GlyphStrip{0, std::vector<u8>(32, 0x81)}}});
    b.set('g', Glyph{12, true, {GlyphStrip{-2, std::vector<u8>(12, 0x3C)}}});
    LoaderRun t;
    t.files.content["FONT1"] = as_file(b.build());
    ASSERT_TRUE(load_font(t.font, t.files, '1', ' '));
    u16 w = find_glyph(t.font, 'W');
    EXPECT_EQ(font_byte(t.font, w), 0x00);  // width 32
    EXPECT_EQ(font_byte(t.font, w + 2u), 0x81);
    u16 g = find_glyph(t.font, 'g');
    EXPECT_EQ(font_byte(t.font, g), 0x2C);       // width 12 with the gap flag
    EXPECT_EQ(font_byte(t.font, g + 1u), 0x12);  // last strip, up 2
}

// The table lists each glyph's strips as the walk of its record finds them,
// and leaves out a glyph of more strips than it holds or whose 32 bytes
// from a strip's columns on reach past the font.
TEST(GlyphTable, ListsTheStripsOfGlyphsThatFit) {
    struct Case {
        u8 code;
        int width;
        bool gap;
        std::vector<int> rows;  // row offsets of the strips
        bool listed;
    };
    const std::vector<Case> cases = {
        {'A', 12, true, {-8, 0, 8}, true},
        {'W', 32, false, {15}, true},
        {'E', 5, false, {-4, -3, -2, -1, 0, 1, 2, -15}, true},
        {'N', 3, true, {0, 1, 2, 3, 4, 5, 6, 7, 8}, false},
    };
    FontBuilder b;
    for (const Case& c : cases) {
        Glyph g{c.width, c.gap, {}};
        for (int r : c.rows)
            g.strips.push_back(
                GlyphStrip{r, std::vector<u8>(static_cast<std::size_t>(c.width), 0x18)});
        b.set(c.code, g);
    }
    LoaderRun t;
    t.files.content["FONT1"] = as_file(b.build());
    ASSERT_TRUE(load_font(t.font, t.files, '1', ' '));
    ASSERT_NE(t.font.glyphs, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const ListedGlyph& g = t.font.glyphs->entry[c.code];
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.gap, c.gap);
        if (!c.listed) {
            EXPECT_EQ(g.strips, 0);
            continue;
        }
        ASSERT_EQ(g.strips, c.rows.size());
        const u32 at = find_glyph(t.font, c.code);
        for (std::size_t k = 0; k < c.rows.size(); ++k) {
            EXPECT_EQ(g.strip[k].row, c.rows[k]) << k;
            EXPECT_EQ(g.strip[k].columns, at + 2 + k * static_cast<u32>(c.width + 1)) << k;
        }
        EXPECT_EQ(g.row_min, *std::min_element(c.rows.begin(), c.rows.end()));
        EXPECT_EQ(g.row_max, *std::max_element(c.rows.begin(), c.rows.end()));
    }

    // A one-strip glyph of width 1 whose record begins at `offset`: listed
    // while 32 bytes from its columns on lie inside the font.
    for (u16 offset : {u16{kFontFileMax - 34}, u16{kFontFileMax - 33}}) {
        const std::size_t entry = kGlyphTableOffset + 2 * glyph_entry_number('Z');
        const u16 e = glyph_entry_for_offset('Z', offset);
        t.font.font_area[entry] = static_cast<u8>(e & 0xFF);
        t.font.font_area[entry + 1] = static_cast<u8>(e >> 8);
        t.font.font_area[offset] = 0x01;
        t.font.font_area[offset + 1u] = 0x00;
        GlyphTable table;
        decode_glyph_table(t.font, table);
        EXPECT_EQ(table.entry['Z'].strips, offset == kFontFileMax - 34 ? 1 : 0) << offset;
        EXPECT_EQ(table.entry['Z'].width, 1);
    }
}

}  // namespace
}  // namespace vls
