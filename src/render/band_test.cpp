#include "render/band.h"

#include <gtest/gtest.h>

#include "fonts/font_loader.h"
#include "render/placement.h"
#include "render/render_fixture.h"

namespace vls {
namespace {

// Band columns from..to of the last rendered row.
std::vector<u8> band(const BandState& b, int from, int to) {
    return std::vector<u8>(b.band_buffer.begin() + from, b.band_buffer.begin() + to + 1);
}

// The first and last columns with ink, or {-1, -1}.
std::pair<int, int> ink_span(const BandState& b) {
    int first = -1, last = -1;
    for (int i = 0; i < kBandColumns; ++i)
        if (b.band_buffer[i]) {
            if (first < 0) first = i;
            last = i;
        }
    return {first, last};
}

TEST(RenderRow, CentresGlyphsInTheirCell) {
    struct Case {
        const char* name;
        u8 proportional;
        i16 pitch;
        int width;
        int column;  // column of the glyph; the one before it holds a blank
        int first, last;
    };
    const Case cases[] = {
        {"12 in pitch 24", 0, 24, 12, 1, 24 + 6, 24 + 17},
        {"12 in pitch 20", 0, 20, 12, 1, 20 + 4, 20 + 15},
        {"12 in pitch 14, condensed", 0, 14, 12, 1, 14 + 4, 14 + 9},
        {"30 in pitch 24", 0, 24, 30, 1, 24 - 3, 24 + 26},
        {"30 in pitch 24, column 0", 0, 24, 30, 0, 0, 29},
        {"30 in pitch 20, column 0", 0, 20, 30, 0, 0, 29},
        {"proportional", 1, 24, 12, 1, 21, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFixture f;
        f.use_font(1, make_test_font(c.width, true, 0x81));
        f.style.proportional = c.proportional;
        f.style.pitch_dots = c.pitch;
        f.place(c.column == 0 ? "A" : " A");
        ASSERT_TRUE(render_row(f.render, 12));
        EXPECT_EQ(ink_span(f.band), std::make_pair(c.first, c.last));
        EXPECT_EQ(f.band.band_end, c.last + 10);
    }
}

TEST(RenderRow, CondensedMergesColumnPairs) {
    RenderFixture f;
    f.use_font(1, font_with("A", one_strip({1, 2, 4, 8, 16, 32, 64})));
    f.style.pitch_dots = 14;
    f.place('A');
    ASSERT_TRUE(render_row(f.render, 12));
    // 4 columns centred in 14: 5 to the right.
    EXPECT_EQ(band(f.band, 4, 10), (std::vector<u8>{0, 3, 12, 48, 64, 0, 0}));
}

TEST(RenderRow, HalfHeightFoldsTheFirstThreeStrips) {
    struct Case {
        u8 s0, s1, s2;  // one column of strips 0-2 (rows 12-14)
        u8 o0, o1, o2;  // what the rows print under half height
    };
    const Case cases[] = {
        {0x80, 0, 0, 0x08, 0, 0},
        {0, 0x80, 0, 0x08, 0, 0},
        {0, 0, 0x80, 0, 0x08, 0},
        {0, 0, 0x01, 0, 0, 0x01},
        {0x02, 0, 0, 0x01, 0, 0},
        {0xFF, 0xFF, 0xFF, 0x0F, 0x0F, 0x0F},
        {0x55, 0xAA, 0x00, 0x0F, 0x0F, 0x00},
    };
    for (const Case& c : cases) {
        RenderFixture f;
        f.use_font(1, font_with("A", Glyph{1,
                                           false,
                                           {GlyphStrip{0, {c.s0}}, GlyphStrip{1, {c.s1}},
                                            GlyphStrip{2, {c.s2}}}}));
        f.style.proportional = 1;
        f.style.half_height = 1;
        f.place('A');
        u8 out[3];
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(render_row(f.render, static_cast<i16>(12 + k)));
            out[k] = f.band.band_buffer[0];
        }
        EXPECT_EQ(out[0], c.o0) << std::hex << int(c.s0) << " " << int(c.s1) << " " << int(c.s2);
        EXPECT_EQ(out[1], c.o1);
        EXPECT_EQ(out[2], c.o2);
    }
}

TEST(RenderRow, HalfHeightOfShortAndTallGlyphs) {
    // A one-strip glyph folds as if strips 1 and 2 were blank; strip 3 of a
    // four-strip glyph prints nothing under half height.
    RenderFixture f;
    FontBuilder b;
    b.set('A', Glyph{1, false, {GlyphStrip{0, {0xFF}}}});
    b.set('B', Glyph{1,
                     false,
                     {GlyphStrip{-4, {0}}, GlyphStrip{-3, {0}}, GlyphStrip{-2, {0}},
                      GlyphStrip{0, {0xFF}}}});
    f.use_font(1, b.build());
    f.style.proportional = 1;
    f.style.half_height = 1;
    f.place("AB");
    ASSERT_TRUE(render_row(f.render, 12));
    EXPECT_EQ(f.band.band_buffer[0], 0x0F);
    EXPECT_EQ(ink_span(f.band), std::make_pair(0, 0));  // nothing of B's strip 3 at column 1
}

TEST(RenderRow, DoubleWidthAndBold) {
    struct Case {
        const char* name;
        u8 bold, double_width, italic;
        std::vector<u8> columns;  // band columns 0 to 11
        int band_end;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, {0x11, 0x22, 0x44, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 12},
        {"bold", 1, 0, 0, {0x11, 0x22, 0x55, 0x22, 0x44, 0, 0, 0, 0, 0, 0, 0}, 12},
        {"double", 0, 1, 0, {0x11, 0, 0x33, 0, 0x66, 0, 0x44, 0, 0, 0, 0, 0}, 15},
        {"bold double", 1, 1, 0, {0x11, 0, 0x33, 0, 0x77, 0, 0x66, 0, 0x44, 0, 0, 0}, 15},
        // The double-width columns 11h, 33h, 66h and 44h at 0, 2, 4 and 6,
        // each slanted (its last dot, 40h of 44h, lands at column 12).
        {"italic double",
         0,
         1,
         1,
         {0x01, 0, 0x01, 0x02, 0x10, 0x02, 0x14, 0x20, 0x04, 0x20, 0x40, 0},
         15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFixture f;
        f.use_font(1, font_with("A", one_strip({0x11, 0x22, 0x44})));
        f.style.proportional = 1;
        f.style.bold = c.bold;
        f.style.double_width = c.double_width;
        f.style.italic = c.italic;
        f.place('A');
        ASSERT_TRUE(render_row(f.render, 12));
        EXPECT_EQ(band(f.band, 0, 11), c.columns);
        EXPECT_EQ(f.band.band_end, c.band_end);
    }
}

TEST(RenderRow, ItalicSlantsEachDotOneColumnPerHeight) {
    RenderFixture f;
    f.use_font(1, font_with("A", one_strip({0xFF})));
    f.style.proportional = 1;
    f.style.italic = 1;
    f.style.bold = 1;
    f.place('A');
    ASSERT_TRUE(render_row(f.render, 12));
    // The diagonal from bit 0 at column 0 to bit 7 at column 7, and its bold copy.
    std::vector<u8> expected = {0x01, 0x02, 0x05, 0x0A, 0x14, 0x28, 0x50, 0xA0, 0x40, 0x80, 0};
    EXPECT_EQ(band(f.band, 0, 10), expected);
}

TEST(RenderRow, BandEndCoversTheOverreach) {
    for (u8 double_width : {u8{0}, u8{1}}) {
        RenderFixture f;
        f.use_font(1, make_test_font(10));
        f.style.proportional = 1;
        f.style.double_width = double_width;
        f.line.dot_x = 100;
        f.place('A');
        ASSERT_TRUE(render_row(f.render, 12));
        EXPECT_EQ(f.band.band_end, double_width ? 129 : 119);
    }
}

TEST(RenderRow, AlternatingFontsAreDrawnWithoutLoads) {
    // The list runs newest first: fonts 1, 2, 2, 1, with font 1 loaded. The
    // strips were drawn as they were placed; drawn from the records instead
    // (as a line with a font above 31 is), each change of font loads it.
    for (bool from_records : {false, true}) {
        SCOPED_TRACE(from_records ? "from the records" : "drawn at placement");
        RenderFixture f;
        f.add_font(1, make_test_font(12, true, 0x01));
        f.add_font(2, make_test_font(12, true, 0x02));
        if (from_records) f.line.drawn = 0;
        for (int font : {1, 2, 2, 1}) {
            ASSERT_TRUE(load_font(f.font, f.services.fonts, static_cast<u8>('0' + font), ' '));
            f.style.selected_font = static_cast<u8>(font);
            f.place('A');
        }
        f.fake.files.opened.clear();
        ASSERT_TRUE(render_row(f.render, 12));
        const std::vector<std::string> loads =
            from_records ? std::vector<std::string>{"FONT2", "FONT1"} : std::vector<std::string>{};
        EXPECT_EQ(f.fake.files.opened, loads);
        EXPECT_EQ(f.font.loaded_font, 1);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(f.band.band_buffer[24 * c + 6], c == 1 || c == 2 ? 0x02 : 0x01) << c;
    }
}

// Every style drawn at placement gives the rows that the records give.
TEST(RenderRow, DrawnRowsEqualRowsFromTheRecords) {
    Glyph tall{7, true, {}};
    for (int k = 0; k < 5; ++k)
        tall.strips.push_back(GlyphStrip{k - 2, {0xFF, 0x81, 0x42, 0x24, 0x18, 0x3C, 0x7E}});
    struct Style {
        u8 bold, italic, double_width, half_height, underline, proportional;
        i16 pitch, shift;
    };
    const Style styles[] = {
        {0, 0, 0, 0, 0, 0, 24, 0},  {1, 0, 0, 0, 0, 0, 20, 0}, {0, 1, 0, 0, 0, 0, 14, 0},
        {0, 0, 1, 0, 0, 1, 24, 0},  {0, 0, 0, 1, 0, 0, 24, 0}, {0, 0, 0, 0, 1, 0, 24, 3},
        {1, 1, 1, 1, 1, 0, 14, -6}, {1, 1, 1, 0, 1, 1, 24, 9}, {0, 1, 1, 1, 0, 1, 20, -12},
    };
    for (const Style& st : styles) {
        SCOPED_TRACE(::testing::Message()
                     << int(st.bold) << int(st.italic) << int(st.double_width)
                     << int(st.half_height) << int(st.underline) << int(st.proportional) << " "
                     << st.pitch << " " << st.shift);
        std::vector<std::vector<u8>> drawn, recorded;
        std::vector<int> drawn_end, recorded_end;
        for (int pass = 0; pass < 2; ++pass) {
            RenderFixture f;
            f.use_font(1, font_with("A_", tall));
            StyleState& s = f.style;
            s.bold = st.bold;
            s.italic = st.italic;
            s.double_width = st.double_width;
            s.half_height = st.half_height;
            s.underline = st.underline;
            s.proportional = st.proportional;
            s.pitch_dots = st.pitch;
            s.vertical_shift = st.shift;
            f.line.drawn = pass == 0;
            // A line that reaches past the right end, so that the clipping shows.
            f.place(std::string(90, 'A'));
            ASSERT_EQ(f.line.drawn, pass == 0);
            ASSERT_EQ(f.line.dirty_rows != 0, pass == 0);
            for (i16 r = 0; r < kRows; ++r) {
                ASSERT_TRUE(render_row(f.render, r));
                (pass == 0 ? drawn : recorded).push_back(band(f.band, 0, kBandColumns - 1));
                (pass == 0 ? drawn_end : recorded_end).push_back(f.band.band_end);
            }
        }
        EXPECT_EQ(drawn, recorded);
        EXPECT_EQ(drawn_end, recorded_end);
    }
}

// Glyphs placed from the font's glyph table leave the line as those placed
// from the font's bytes do: at the row and column limits, with the pool
// nearly full, and for glyphs the table leaves out.
TEST(PlaceGlyph, TheGlyphTableDrawsAsTheFontBytes) {
    auto glyph = [](int width, std::vector<int> rows) {
        Glyph g{width, true, {}};
        for (int r : rows) {
            std::vector<u8> columns;
            for (int i = 0; i < width; ++i) columns.push_back(static_cast<u8>(0x81 + 3 * i + r));
            g.strips.push_back(GlyphStrip{r, columns});
        }
        return g;
    };
    struct Case {
        const char* what;
        Glyph g;
        u8 proportional;
        i16 pitch, shift, pool_next;
        int count;  // glyphs on the line
    };
    const std::vector<Case> cases = {
        {"three strips", glyph(11, {-8, 0, 8}), 0, 24, 0, 0, 90},
        {"wide, centred left", glyph(32, {0, 3}), 0, 20, 10, 0, 3},
        {"proportional to the right end", glyph(32, {-1, 1}), 1, 24, -12, 0, 70},
        {"rows above the line", glyph(7, {-15, -9, 0}), 0, 24, -12, 0, 4},
        {"rows below the line", glyph(7, {0, 13}), 0, 24, 10, 0, 4},
        {"pool nearly full", glyph(9, {-8, 0, 8}), 0, 24, 0, 835, 4},
        {"more strips than listed", glyph(5, {-4, -3, -2, -1, 0, 1, 2, 3, 4}), 0, 24, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> bitmap[2];
        std::vector<int> ends[2], state[2];
        for (int pass = 0; pass < 2; ++pass) {
            RenderFixture f;
            f.use_font(1, font_with("A", c.g));
            if (pass == 1) f.font.glyphs = nullptr;
            f.style.proportional = c.proportional;
            f.style.pitch_dots = c.pitch;
            f.style.vertical_shift = c.shift;
            f.line.pool_next = c.pool_next;
            f.place(std::string(static_cast<std::size_t>(c.count), 'A'));
            const LineState& line = f.line;
            for (const auto& row : line.line_bitmap)
                bitmap[pass].insert(bitmap[pass].end(), row.begin(), row.end());
            ends[pass].assign(line.row_end.begin(), line.row_end.end());
            state[pass] = {int{line.pool_next}, static_cast<int>(line.dirty_rows),
                           line.dot_x,          line.last_glyph_gap,
                           line.line_extent,    line.drawn};
            for (i16 r : line.row_lists) state[pass].push_back(r);
        }
        EXPECT_EQ(bitmap[0], bitmap[1]);
        EXPECT_EQ(ends[0], ends[1]);
        EXPECT_EQ(state[0], state[1]);
    }
}

// A line that stops drawing part way (a strip under a font above 31) prints
// the drawn strips and the recorded ones together, as if all were recorded.
TEST(RenderRow, ALineThatStopsDrawingKeepsItsDrawnStrips) {
    std::vector<std::vector<u8>> rows[2];
    for (int pass = 0; pass < 2; ++pass) {
        RenderFixture f;
        f.add_font(1, make_test_font(12, true, 0x01));
        f.add_font(2, make_test_font(12, true, 0x02));
        ASSERT_TRUE(load_font(f.font, f.services.fonts, '1', ' '));
        if (pass == 1) f.line.drawn = 0;
        f.place("AA");
        f.style.selected_font = 2;  // FONT1 is still loaded: recorded from here
        f.place("AA");
        f.style.selected_font = 1;
        f.place('A');
        ASSERT_EQ(f.line.drawn, 0);
        EXPECT_EQ(f.line.dirty_rows != 0, pass == 0);
        for (i16 r = 0; r < kRows; ++r) {
            ASSERT_TRUE(render_row(f.render, r));
            rows[pass].push_back(band(f.band, 0, kBandColumns - 1));
        }
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(rows[pass][12][24 * c + 6], c == 2 || c == 3 ? 0x02 : 0x01) << pass << c;
    }
    EXPECT_EQ(rows[0], rows[1]);
}

TEST(RenderRow, TwoDigitFontsAndAMissingFont) {
    RenderFixture f;
    f.add_font(1, make_test_font());
    f.add_font(23, make_test_font());
    ASSERT_TRUE(load_font(f.font, f.services.fonts, '2', '3'));
    f.line.drawn = 0;  // both glyphs recorded
    f.style.selected_font = 23;
    f.place('A');
    f.style.selected_font = 5;  // FONT5 does not exist
    f.place('A');
    ASSERT_TRUE(load_font(f.font, f.services.fonts, '1', ' '));
    f.fake.files.opened.clear();
    EXPECT_FALSE(render_row(f.render, 12));
    EXPECT_EQ(f.fake.files.opened, (std::vector<std::string>{"FONT5"}));
    f.line.row_lists[12] = f.line.record_pool[f.line.row_lists[12]].next;
    EXPECT_TRUE(render_row(f.render, 12));
    EXPECT_EQ(f.fake.files.opened, (std::vector<std::string>{"FONT5", "FONT23"}));
}

TEST(RenderRow, TallGlyphsPrintTheirOwnStrips) {
    // Ten strips on rows 3 to 21; strip k has the column k + 1.
    Glyph g{1, false, {}};
    for (int k = 0; k < 10; ++k)
        g.strips.push_back(GlyphStrip{2 * k - 9, {static_cast<u8>(k + 1)}});
    RenderFixture f;
    f.use_font(1, font_with("A", g));
    f.style.proportional = 1;
    f.place('A');
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(render_row(f.render, static_cast<i16>(3 + 2 * k)));
        EXPECT_EQ(f.band.band_buffer[0], k + 1) << k;
    }
}

// Ink that would fall outside the band is dropped: the fields around
// band_buffer keep their values.
TEST(RenderRow, InkOutsideTheBandIsDropped) {
    struct Case {
        const char* name;
        i16 dot_x;
        u8 proportional, bold, double_width, italic, half_height;
        i16 pitch;
        std::pair<int, int> ink;
    };
    const Case cases[] = {
        {"right end, 32 wide, double bold italic", 1919, 1, 1, 1, 1, 0, 24, {1919, 1919}},
        {"right end, half height condensed", 1910, 0, 1, 0, 1, 1, 14, {1909, 1919}},
        // Column 1 after a narrow proportional glyph: 32 columns centred in 20
        // start 6 columns left of column_x 2.
        {"left of column 0", 2, 0, 0, 0, 0, 0, 20, {0, 27}},
        {"left of column 0, bold double", 2, 0, 1, 1, 0, 0, 20, {0, 62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFixture f;
        f.use_font(1, make_test_font(32, true, 0xFF));
        f.place(' ');
        f.line.dot_x = c.dot_x;
        f.style.proportional = c.proportional;
        f.style.bold = c.bold;
        f.style.double_width = c.double_width;
        f.style.italic = c.italic;
        f.style.half_height = c.half_height;
        f.style.pitch_dots = c.pitch;
        f.place('A');
        f.line.space_extra_left = 0x5A5A;  // the field just before the band
        f.band.vertical_debt = 0x3C3C;     // the first field past the work row
        ASSERT_TRUE(render_row(f.render, 12));
        EXPECT_EQ(ink_span(f.band), c.ink);
        EXPECT_LE(f.band.band_end, 1919);
        EXPECT_EQ(f.line.space_extra_left, 0x5A5A);
        EXPECT_EQ(f.band.vertical_debt, 0x3C3C);
    }
}

}  // namespace
}  // namespace vls
