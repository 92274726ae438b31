#include "render/glyph_observer.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/line_renderer.h"
#include "render/placement.h"
#include "render/render_fixture.h"

namespace vls {
namespace {

struct Recorder : GlyphObserver {
    std::vector<PlacedGlyph> glyphs;
    std::vector<i16> lines;  // row0 of each printed line
    std::size_t glyphs_at_print = 0;
    void glyph_placed(const PlacedGlyph& g) override { glyphs.push_back(g); }
    void line_printed(i16 row0) override {
        lines.push_back(row0);
        glyphs_at_print = glyphs.size();
    }
};

struct Want {
    i16 x, width, pad, top, height;
};

void expect_glyph(const PlacedGlyph& g, const Want& w) {
    EXPECT_EQ(g.x, w.x);
    EXPECT_EQ(g.width, w.width);
    EXPECT_EQ(g.pad, w.pad);
    EXPECT_EQ(g.top, w.top);
    EXPECT_EQ(g.height, w.height);
}

TEST(GlyphObserver, JustificationPadIsReportedApartFromTheAdvance) {
    RenderFixture f;
    Recorder rec;
    f.line.glyph_observer = &rec;
    f.use_font(1, make_test_font());
    f.line.formatted = true;
    widen_blanks(f.render, 3, 1);
    f.place("A  B C");
    ASSERT_EQ(rec.glyphs.size(), 6u);
    const Want want[] = {
        {0, 24, 0, 12, 24},    // A
        {24, 24, 4, 12, 24},   // first blank of the gap: 3 dots and the one left over
        {52, 24, 0, 12, 24},   // second blank: not widened
        {76, 24, 0, 12, 24},   // B
        {100, 24, 3, 12, 24},  // widened blank
        {127, 24, 0, 12, 24},  // C
    };
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        expect_glyph(rec.glyphs[i], want[i]);
        EXPECT_EQ(rec.glyphs[i].code, static_cast<u8>("A  B C"[i]));
        EXPECT_EQ(rec.glyphs[i].blank, i == 1 || i == 2 || i == 4);
    }
}

TEST(GlyphObserver, CellFollowsWidthShiftAndHalfHeight) {
    struct Case {
        const char* name;
        bool proportional, double_width, half_height;
        i16 shift;
        Want want;
    };
    // Test font glyphs are 12 columns wide with the gap flag.
    const Case cases[] = {
        {"pitch 24", false, false, false, 0, {0, 24, 0, 12, 24}},
        {"double width", false, true, false, 0, {0, 48, 0, 12, 24}},
        {"proportional", true, false, false, 0, {0, 17, 0, 12, 24}},
        {"proportional double", true, true, false, 0, {0, 29, 0, 12, 24}},
        {"superscript", false, false, false, -12, {0, 24, 0, 0, 24}},
        {"subscript", false, false, false, 10, {0, 24, 0, 22, 24}},
        {"half height", false, false, true, 0, {0, 24, 0, 24, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFixture f;
        Recorder rec;
        f.line.glyph_observer = &rec;
        f.use_font(1, make_test_font());
        f.style.proportional = c.proportional;
        f.style.double_width = c.double_width;
        f.style.half_height = c.half_height;
        f.style.vertical_shift = c.shift;
        f.place('A');
        ASSERT_EQ(rec.glyphs.size(), 1u);
        expect_glyph(rec.glyphs[0], c.want);
    }
}

TEST(GlyphObserver, LineIsReportedAfterItsPassesWithRowZeroFromTheHead) {
    RenderFixture f;
    Recorder rec;
    f.line.glyph_observer = &rec;
    f.use_font(1, make_test_font());
    f.place("AB");
    ASSERT_TRUE(print_line(f.render, f.style, f.font_digits));
    // From rest the head stands 3 rows above row 0; the paper is fed to the
    // one pass, at row 12, so row 0 then lies 12 rows above the head.
    ASSERT_EQ(rec.lines.size(), 1u);
    EXPECT_EQ(rec.lines[0], -12);
    EXPECT_EQ(rec.glyphs_at_print, 2u);
    // The printed bytes are those of a run without an observer.
    RenderFixture plain;
    plain.use_font(1, make_test_font());
    plain.place("AB");
    ASSERT_TRUE(print_line(plain.render, plain.style, plain.font_digits));
    EXPECT_EQ(f.printed(), plain.printed());

    // A line without ink moves nothing: the next line's row 0 lies one line
    // advance further down from the same head.
    ASSERT_TRUE(print_line(f.render, f.style, f.font_digits));
    f.place("C");
    ASSERT_TRUE(print_line(f.render, f.style, f.font_digits));
    ASSERT_EQ(rec.lines.size(), 3u);
    EXPECT_EQ(rec.lines[1], -12 + 36);
    EXPECT_EQ(rec.lines[2], -12);
}

}  // namespace
}  // namespace vls
