#include "render/placement.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fonts/font_loader.h"
#include "render/line_renderer.h"
#include "render/render_fixture.h"

namespace vls {
namespace {

// Strips drawn as they are placed make no record: the tests that read the
// records clear `drawn` before placing, as a strip under a font above 31 does.
void record_strips(RenderFixture& f) {
    f.line.drawn = 0;
}

// Rows of the records of a row list, newest first, as (code, column) pairs.
std::vector<std::pair<int, int>> row_contents(const LineState& line, int row) {
    std::vector<std::pair<int, int>> out;
    for (i16 at = line.row_lists[row]; at != kNoRecord; at = line.record_pool[at].next)
        out.emplace_back(line.record_pool[at].code, line.record_pool[at].column);
    return out;
}

// Column of the newest record of a row, or -1 for an empty row.
int newest_column(const LineState& line, int row) {
    auto records = row_contents(line, row);
    return records.empty() ? -1 : records.front().second;
}

struct AdvanceCase {
    const char* name;
    bool proportional;
    i16 pitch;
    bool bold, double_width, gap;
    u8 code;
    bool formatter_active;
    i16 advance;
};

TEST(PlaceGlyph, AdvancesByPitchOrWidth) {
    const AdvanceCase cases[] = {
        {"pitch 24", false, 24, false, false, true, 'A', false, 24},
        {"pitch 20 blank", false, 20, false, false, true, ' ', false, 20},
        {"pitch 14 bold", false, 14, true, false, true, 'A', false, 14},
        {"pitch 24 double", false, 24, false, true, true, 'A', false, 48},
        {"pitch 20 double blank", false, 20, false, true, true, ' ', false, 40},
        {"leading blank, double, formatted", false, 24, false, true, true, ' ', true, 24},
        {"proportional blank", true, 24, false, false, false, ' ', false, 21},
        {"proportional bold blank", true, 24, true, false, false, ' ', false, 23},
        {"proportional double blank", true, 24, false, true, false, ' ', false, 37},
        {"gap", true, 24, false, false, true, 'A', false, 15},
        {"gap bold", true, 24, true, false, true, 'A', false, 17},
        {"gap bold double", true, 24, true, true, true, 'A', false, 27},
        {"no gap", true, 24, false, false, false, 'A', false, 10},
        {"no gap double", true, 24, false, true, false, 'A', false, 20},
    };
    for (const AdvanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFixture f;
        f.use_font(1, make_test_font(10, c.gap));
        f.style.proportional = c.proportional;
        f.style.pitch_dots = c.pitch;
        f.style.bold = c.bold;
        f.style.double_width = c.double_width;
        f.line.formatted = c.formatter_active;
        f.line.dot_x = 100;
        f.place(c.code);
        EXPECT_EQ(f.line.dot_x, 100 + c.advance);
        EXPECT_EQ(f.line.column_x[0], 100);
        EXPECT_EQ(f.line.line_extent, 100 + c.advance);
        // A blank takes nothing from the font: no strip, and its own width.
        EXPECT_EQ(f.line.pool_next, c.code == ' ' ? 0 : 1);
    }
}

TEST(PlaceGlyph, RecordsCarryStyleFontStripAndColumnNewestFirst) {
    RenderFixture f;
    record_strips(f);
    Glyph g{2, true, {GlyphStrip{-3, {1, 2}}, GlyphStrip{4, {3, 4}}}};
    f.add_font(17, font_with("AB", g));
    ASSERT_TRUE(load_font(f.font, f.services.fonts, '1', '7'));
    f.style.selected_font = 17;
    f.style.bold = 1;
    f.style.italic = 1;
    f.style.half_height = 1;
    f.style.pitch_dots = 14;
    f.place("AB");

    using Row = std::vector<std::pair<int, int>>;
    EXPECT_EQ(row_contents(f.line, 9), (Row{{'B', 1}, {'A', 0}}));
    EXPECT_EQ(row_contents(f.line, 16), (Row{{'B', 1}, {'A', 0}}));
    EXPECT_EQ(f.line.pool_next, 4);
    const PlacementRecord& a1 = f.line.record_pool[1];
    EXPECT_EQ(a1.code, 'A');
    EXPECT_EQ(a1.style,
              kStyleBold | kStyleItalic | kStylePitch14 | kStyleHalfHeight | kStyleFontHigh);
    EXPECT_EQ(a1.font_strip, 0x11);  // strip 1; font 17 less 16
}

TEST(PlaceGlyph, PitchStyleBits) {
    struct Case {
        u8 proportional;
        i16 pitch;
        u8 bits;
    };
    for (Case c : {Case{0, 24, kStylePitch24}, Case{0, 20, 0}, Case{0, 14, kStylePitch14},
                   Case{1, 24, kStyleProportional}, Case{1, 14, kStyleProportional}}) {
        RenderFixture f;
        record_strips(f);
        f.use_font(1, make_test_font());
        f.style.proportional = c.proportional;
        f.style.pitch_dots = c.pitch;
        f.place('x');
        EXPECT_EQ(f.line.record_pool[0].style, c.bits) << int(c.pitch);
        EXPECT_EQ(f.line.record_pool[0].font_strip, 0x01);
    }
}

TEST(PlaceGlyph, StripsOutsideTheRowsAreLeftOutButTheCharacterAdvances) {
    RenderFixture f;
    record_strips(f);
    Glyph g{
        3, false, {GlyphStrip{-3, {1, 1, 1}}, GlyphStrip{0, {2, 2, 2}}, GlyphStrip{15, {4, 4, 4}}}};
    f.use_font(1, font_with("A", g));
    f.style.vertical_shift = -12;  // rows -3, -12 + 12 = 0 and 15
    f.place('A');
    f.style.vertical_shift = 10;  // rows 19, 22 and 37
    f.place('A');
    EXPECT_EQ(f.line.pool_next, 4);
    for (int row : {0, 15, 19, 22}) EXPECT_EQ(row_contents(f.line, row).size(), 1u) << row;
    EXPECT_EQ(f.line.dot_x, 48);
}

TEST(PlaceGlyph, TheRecordPoolHolds842Strips) {
    RenderFixture f;
    record_strips(f);
    Glyph g{1, false, {}};
    for (int k = 0; k < 8; ++k) g.strips.push_back(GlyphStrip{k - 4, {1}});
    f.use_font(1, font_with("A", g));
    f.place(std::string(105, 'A'));  // 840 strips
    EXPECT_EQ(f.line.pool_next, 840);
    f.place('A');  // two more strips fit, the 843rd is dropped
    f.place('A');
    EXPECT_EQ(f.line.pool_next, 842);
    EXPECT_EQ(newest_column(f.line, 8), 105);   // strip 0 of the 106th
    EXPECT_EQ(newest_column(f.line, 9), 105);   // strip 1 of the 106th
    EXPECT_EQ(newest_column(f.line, 10), 104);  // strip 2 of the 105th
    EXPECT_EQ(f.line.dot_x, 107 * 24);
    EXPECT_EQ(f.line.column_x[106], 106 * 24);

    // Strips drawn at placement count against the same limit. At pitch 14
    // the 107 glyphs fit the band, one inked column each.
    RenderFixture d;
    d.use_font(1, font_with("A", g));
    d.style.pitch_dots = 14;
    d.place(std::string(107, 'A'));
    ASSERT_EQ(d.line.drawn, 1);
    EXPECT_EQ(d.line.pool_next, 842);
    auto inked = [&](int row) {
        const auto& r = d.line.line_bitmap[static_cast<std::size_t>(row)];
        return std::count_if(r.begin(), r.end(), [](u8 v) { return v != 0; });
    };
    EXPECT_EQ(inked(8), 106);
    EXPECT_EQ(inked(9), 106);
    EXPECT_EQ(inked(10), 105);
    EXPECT_EQ(inked(15), 105);
}

TEST(PlaceGlyph, UnderlineShiftsAndBlanks) {
    // '_' has a single strip at row offset 0: it lands on row 12 + shift.
    struct Case {
        i16 vertical_shift;
        int underline_row;
    };
    for (Case c : {Case{0, 16}, Case{10, 22}, Case{-12, 4}}) {
        RenderFixture f;
        record_strips(f);
        f.use_font(1, font_with("A_", one_strip({1})));
        f.style.underline = 1;
        f.style.vertical_shift = c.vertical_shift;
        f.place('A');
        // With shift 10 the letter shares row 22 with its underline.
        auto row = row_contents(f.line, c.underline_row);
        ASSERT_FALSE(row.empty()) << c.vertical_shift;
        EXPECT_EQ(row.back().first, '_') << c.vertical_shift;
        EXPECT_EQ(f.line.pool_next, 2);
    }

    // Leading blanks are never underlined; later blanks only outside the formatter.
    for (bool formatted : {false, true}) {
        RenderFixture f;
        record_strips(f);
        f.use_font(1, font_with("A_", one_strip({1})));
        f.line.formatted = formatted;
        f.style.underline = 1;
        f.place("  A  A");
        std::vector<int> underlined;
        for (auto [code, column] : row_contents(f.line, 16))
            underlined.insert(underlined.begin(), column);
        EXPECT_EQ(underlined,
                  formatted ? (std::vector<int>{2, 5}) : (std::vector<int>{2, 3, 4, 5}));
    }
}

TEST(PlaceGlyph, JustificationWidensTheFirstBlankOfEachGap) {
    RenderFixture f;
    f.use_font(1, make_test_font());
    f.line.formatted = true;
    widen_blanks(f.render, 3, 2);
    f.place(" A  B C D");
    // The leading blank is not widened; the first blank of each later gap
    // gets 3 dots more, the first two of them one dot more again.
    std::vector<i16> expected = {0, 24, 48, 76, 100, 124, 152, 176, 203};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(f.line.column_x[c], expected[c]) << c;
    EXPECT_EQ(f.line.space_extra_left, 0);

    widen_blanks(f.render, 0, 0);  // blanks are plain again
    f.line.dot_x = 0;
    f.line.column = 0;
    f.place("A B");
    EXPECT_EQ(f.line.dot_x, 72);
}

TEST(ResetLine, EmptiesTheLineButKeepsColumnAndPrevChar) {
    RenderFixture f;
    f.use_font(1, make_test_font());
    f.place("AB");
    reset_line(f.render);
    EXPECT_EQ(f.line.pool_next, 0);
    for (i16 head : f.line.row_lists) EXPECT_EQ(head, kNoRecord);
    EXPECT_EQ(f.line.dot_x, 0);
    EXPECT_EQ(f.line.line_extent, 0);
    EXPECT_EQ(f.line.nonblank_seen, 0);
    EXPECT_EQ(f.line.column, 2);
    EXPECT_EQ(f.line.prev_char, 'B');
}

// Whatever the style drew (each row it inked must be one reset_line
// clears), to the last column it may reach or up to the right end of the
// band, the next line starts with empty rows.
TEST(ResetLine, LeavesNoInkOfAnyStyle) {
    Glyph tall{9, true, {}};
    for (int k = 0; k < 5; ++k) tall.strips.push_back(GlyphStrip{k - 2, std::vector<u8>(9, 0xFF)});
    struct Style {
        u8 bold, italic, double_width, half_height, proportional;
        i16 pitch, shift;
    };
    const Style styles[] = {
        {0, 0, 0, 0, 0, 24, 0},  {1, 1, 0, 0, 0, 24, 0}, {1, 1, 1, 0, 0, 20, -12},
        {0, 0, 0, 1, 0, 24, 10}, {0, 1, 0, 0, 0, 14, 0}, {1, 0, 1, 0, 1, 24, 0},
    };
    for (int count : {3, 100})
        for (const Style& st : styles) {
            SCOPED_TRACE(::testing::Message()
                         << count << " glyphs " << int(st.bold) << int(st.italic)
                         << int(st.double_width) << int(st.half_height) << int(st.proportional)
                         << " " << st.pitch << " " << st.shift);
            RenderFixture f;
            f.use_font(1, font_with("A", tall));
            StyleState& s = f.style;
            s.bold = st.bold;
            s.italic = st.italic;
            s.double_width = st.double_width;
            s.half_height = st.half_height;
            s.proportional = st.proportional;
            s.pitch_dots = st.pitch;
            s.vertical_shift = st.shift;
            f.place(std::string(static_cast<std::size_t>(count), 'A'));
            ASSERT_NE(f.line.dirty_rows, 0u);
            reset_line(f.render);
            for (const auto& row : f.line.line_bitmap)
                ASSERT_EQ(std::count(row.begin(), row.end(), 0), kBandColumns);
            for (int end : f.line.row_end) EXPECT_EQ(end, 0);
        }
}

}  // namespace
}  // namespace vls
