/*
 * Compares the exact bytes sent for paper feeds and printed lines with strings put together by
 * hand or by feed and pass. A typical test loads a font, sets style and options, places characters
 * and then calls print_line; the font has to come first because strips are drawn from the font
 * loaded when they are placed. Many tests set vertical_debt to 0 just before printing, which
 * removes the feed ahead of row 12 and leaves only the pass to compare. The rest check the paper
 * advance, the state left for the next line, and what a font that cannot be loaded does to the
 * line.
 */
#include "render/passes.h"

#include <gtest/gtest.h>

#include "render/line_renderer.h"
#include "render/placement.h"
#include "render/render_fixture.h"

namespace vls {
namespace {

// Expected bytes of one feed_paper call: full steps of 255, the remainder if there is one, then
// the line spacing set back. For n = 300 that is a step of 255, a step of 45 and the spacing; a
// multiple of 255 gets no empty last step.
std::string feed(int n, int line_advance = 36) {
    std::string s;
    for (int q = n / 255; q > 0; --q) s += "\x1b\x33\xff\n";
    if (n % 255) s += std::string("\x1b\x33") + static_cast<char>(n % 255) + "\n";
    return s + "\x1b\x33" + static_cast<char>(line_advance);
}

// A single-row step carries its own restore of the line spacing, so three steps in a row repeat
// that command three times.
const std::string kStep = feed(1);

// A /Q or /L pass: CR, blanks, ESC Z and the columns.
std::string pass(const std::string& columns, int blanks = 0) {
    // The count covers the graphics columns alone, not the printer blanks before them, and goes
    // low byte first: 1920 columns give 80h 07h.
    std::string s = "\r" + std::string(blanks, ' ') + "\x1bZ";
    s += static_cast<char>(columns.size() & 0xFF);
    s += static_cast<char>(columns.size() >> 8);
    return s + columns;
}

TEST(FeedPaper, SendsStepsOfUpTo255AndRestoresTheLineSpacing) {
    struct Case {
        i16 n;
        std::string bytes;
    };
    const Case cases[] = {
        {12, std::string("\x1b\x33\x0c\n\x1b\x33\x24", 7)},
        {255, std::string("\x1b\x33\xff\n\x1b\x33\x24", 7)},
        {300, std::string("\x1b\x33\xff\n\x1b\x33\x2d\n\x1b\x33\x24", 11)},
        {1, std::string("\x1b\x33\x01\n\x1b\x33\x24", 7)},
    };
    for (const Case& c : cases) {
        RenderFixture f;
        EXPECT_EQ(feed_paper(f.render, c.n, f.style.line_advance), c.n);
        EXPECT_EQ(f.printed(), c.bytes) << c.n;
    }
    // Another line spacing shows that the restored value comes from the argument. Its last byte,
    // 1Bh, is the number 27 here and not the start of another command.
    RenderFixture f;
    f.style.line_advance = 27;
    feed_paper(f.render, 5, f.style.line_advance);
    EXPECT_EQ(f.printed(), std::string("\x1b\x33\x05\n\x1b\x33\x1b", 7));
}

// One glyph of width 2 on rows 12, 13 and 14 (three interleaved strips).
std::vector<u8> three_row_font() {
    return font_with("A", Glyph{2,
                                false,
                                {GlyphStrip{0, {0x01, 0x02}}, GlyphStrip{1, {0x03, 0x04}},
                                 GlyphStrip{2, {0x05, 0x06}}}});
}

TEST(PrintLine, ThreeRowsFromRest) {
    RenderFixture f;
    f.use_font(1, three_row_font());
    f.style.proportional = 1;
    f.place('A');
    // At rest the debt is -15, so render_line starts with 3 pending rows and rows 0 to 11 raise
    // them to 15 at row 12: one feed of 12, then three single steps. After each pass one row is
    // pending, hence one step between passes.
    EXPECT_TRUE(print_line(f.render, f.style, f.font_digits));
    // Each pass runs to band_end = 2 + 9: the two columns and ten blank ones.
    std::string expected = feed(12) + kStep + kStep + kStep +
                           pass(std::string("\x01\x02", 2) + std::string(10, '\0')) + kStep +
                           pass(std::string("\x03\x04", 2) + std::string(10, '\0')) + kStep +
                           pass(std::string("\x05\x06", 2) + std::string(10, '\0'));
    EXPECT_EQ(f.printed(), expected);
    EXPECT_EQ(f.band.vertical_debt, -34);  // -15 + 17 - 36
    EXPECT_EQ(f.line.column, 0);
    EXPECT_EQ(f.line.pool_next, 0);
    EXPECT_EQ(f.line.row_lists[12], kNoRecord);
}

TEST(PrintLine, EmptyRowsBetweenPassesAreFedInOneStepButTheLastThree) {
    // Two strips with `gap` empty rows between them. Of the rows the head
    // moves before a pass, all but the last three go in one feed; the last
    // three are single steps.
    for (int gap : {1, 2, 3, 4, 5, 8}) {
        RenderFixture f;
        f.use_font(
            1,
            font_with("A", Glyph{1, false, {GlyphStrip{0, {0x01}}, GlyphStrip{gap + 1, {0x02}}}}));
        f.style.proportional = 1;
        f.place('A');
        // With debt 0 the pending rows start at -12 and reach 0 at row 12, so the first pass goes
        // out without a feed.
        f.band.vertical_debt = 0;  // the head stands on row 12
        ASSERT_TRUE(print_line(f.render, f.style, f.font_digits));
        // The move onto the second strip's own row counts too. A gap of 5 makes 6 moves: a feed of
        // 3, then three steps. A gap of 3 makes 4, where the feed of 1 has the same bytes as a
        // step.
        const int moves = gap + 1;
        std::string between = moves > 3 ? feed(moves - 3) : "";
        for (int k = 0; k < std::min(moves, 3); ++k) between += kStep;
        EXPECT_EQ(f.printed(), pass(std::string("\x01", 1) + std::string(10, '\0')) + between +
                                   pass(std::string("\x02", 1) + std::string(10, '\0')))
            << gap;
    }
}

TEST(RenderLine, ResultIsThePaperAdvanceSent) {
    RenderFixture f;
    f.use_font(1, three_row_font());
    f.place('A');
    // 17 is the feed of 12, three steps to row 12 and one step each to rows 13 and 14. render_line
    // does not reset the line, so the same line can be rendered again below.
    EXPECT_EQ(render_line(f.render, -15, f.style.line_advance), 17);
    f.fake.printer.bytes.clear();
    // The head already stands on row 12: no feed before the first pass.
    EXPECT_EQ(render_line(f.render, 0, f.style.line_advance), 2);
    EXPECT_EQ(f.printed().substr(0, 1), "\r");
}

TEST(PrintLine, LineWithoutInkSendsNothing) {
    RenderFixture f;
    f.use_font(1, font_with("A", one_strip({0, 0, 0})));
    for (bool with_records : {false, true}) {
        // Each round leaves the debt at -51, so it is put back to rest first. No feed is sent for
        // a line without ink: the advance is 0 and the whole line height stays owed, -15 + 0 - 36.
        f.band.vertical_debt = -15;
        if (with_records) f.place("AA");
        EXPECT_TRUE(print_line(f.render, f.style, f.font_digits));
        EXPECT_EQ(f.printed(), "");
        EXPECT_EQ(f.band.vertical_debt, -51);
    }
}

TEST(PrintLine, FullWidthRowInEachQuality) {
    // 80 characters at pitch 24 reach past column 1919: 1920 columns are sent.
    struct Case {
        u8 quality;
        std::string header;
        std::size_t columns;
    };
    for (const Case& c : {Case{2, "\r\x1bZ\x80\x07", 1920}, Case{1, "\r\x1bY\xc0\x03", 960}}) {
        RenderFixture f;
        f.use_font(1, make_test_font(12, true, 0x81));
        f.options.quality = c.quality;
        f.place(std::string(80, 'A'));
        f.band.vertical_debt = 0;
        EXPECT_TRUE(print_line(f.render, f.style, f.font_digits));
        std::string out = f.printed();
        // The exact size also rules out a feed or a second pass.
        ASSERT_EQ(out.size(), c.header.size() + c.columns);
        EXPECT_EQ(out.substr(0, c.header.size()), c.header);
        // The last glyph ends at column 79 * 24 + 6 + 11 = 1913; in /F merged column 956.
        std::size_t last = c.header.size() + (c.quality == 1 ? 956 : 1913);
        // Fast mode merges columns 2j and 2j + 1 into column j, so column 1913 lands in 1913 / 2 =
        // 956.
        EXPECT_EQ(out[last], '\x81');
        EXPECT_EQ(out.find_first_not_of('\0', last + 1), std::string::npos);
    }
}

TEST(PrintLine, FastModeMergesPairsWithAnOddCount) {
    RenderFixture f;
    f.use_font(1, font_with("A", one_strip({0x01, 0x02, 0x04})));
    f.options.quality = 1;
    f.style.proportional = 1;
    f.place('A');
    f.band.vertical_debt = 0;
    EXPECT_TRUE(print_line(f.render, f.style, f.font_digits));
    // 13 columns (0 to band_end 12) give 7 merged ones, the last one alone.
    EXPECT_EQ(f.printed(), std::string("\r\x1bY\x07\x00\x03\x04\0\0\0\0\0", 12));
}

// Only columns 0 to band_end are merged: a dot just past it stays out, for
// an odd and an even count and at the right end of the band.
TEST(PrintLine, FastModeMergesNothingPastTheBandEnd) {
    struct Case {
        int row_end, ink;
        std::string merged;
    };
    const std::vector<Case> cases = {
        {2, 3, std::string("\x01\x02", 2)},
        {3, 4, std::string("\x01\x02", 2)},
        {1935, 1919, std::string("\x01\x02", 2) + std::string(957, '\0') + "\x80"},
        {1200, 1201, std::string("\x01\x02", 2) + std::string(599, '\0')},
    };
    for (const Case& c : cases) {
        RenderFixture f;
        f.use_font(1, make_test_font());
        f.options.quality = 1;
        // The row is written directly, without placing a glyph, so that the ink and the row's end
        // can be chosen apart. An end of 1935 is cut to 1919, so in that case the dot at 1919 is
        // still inside and comes out as the last of 960 merged columns.
        auto& row = f.line.line_bitmap[12];
        row[0] = 0x01;
        row[2] = 0x02;
        row[static_cast<std::size_t>(c.ink)] |= 0x80;
        f.line.row_end[12] = c.row_end;
        // Without its dirty bit a row that has no records counts as empty and is skipped.
        f.line.dirty_rows = 1u << 12;
        f.band.vertical_debt = 0;
        EXPECT_TRUE(print_line(f.render, f.style, f.font_digits));
        const std::string out = f.printed();
        ASSERT_EQ(out.substr(0, 3), "\r\x1bY") << c.row_end;
        EXPECT_EQ(out.substr(5), c.merged) << c.row_end;
    }
}

TEST(PrintLine, MarginSkipSendsBlanksOf24Columns) {
    struct Case {
        i16 first_ink;
        int blanks;
    };
    // The cases sit on both sides of each limit. Ink at 35 is sent without blanks; at 36 one blank
    // leaves 12 columns, at 59 one leaves 35, and at 60 two leave 12 again.
    for (Case c : {Case{100, 3}, Case{35, 0}, Case{36, 1}, Case{0, 0}, Case{59, 1}, Case{60, 2}}) {
        for (u8 quality : {u8{2}, u8{3}}) {
            RenderFixture f;
            f.use_font(1, font_with("A", one_strip({0x81})));
            f.options.skip_margin = true;
            f.options.quality = quality;
            f.style.proportional = 1;
            f.line.dot_x = c.first_ink;
            f.place('A');
            f.band.vertical_debt = 0;
            EXPECT_TRUE(print_line(f.render, f.style, f.font_digits));
            // band_end = first_ink + 10; the pass starts at column 24 * blanks.
            std::string columns =
                std::string(c.first_ink - 24 * c.blanks, '\0') + "\x81" + std::string(10, '\0');
            std::string expected = pass(columns, c.blanks);
            if (quality == 3)
                expected += pass('\0' + columns.substr(0, columns.size() - 1), c.blanks);
            EXPECT_EQ(f.printed(), expected) << c.first_ink << " quality " << int(quality);
        }
    }
}

TEST(PrintLine, LetterQualityRepeatsThePassOneColumnRight) {
    RenderFixture f;
    f.use_font(1, font_with("A", one_strip({0x11, 0x22})));
    f.options.quality = 3;
    f.style.proportional = 1;
    f.place('A');
    f.band.vertical_debt = 0;
    EXPECT_TRUE(print_line(f.render, f.style, f.font_digits));
    std::string first = std::string("\x11\x22", 2) + std::string(10, '\0');
    // The second pass has the same length as the first: a blank column goes in front and the last
    // one, blank here, drops off. No feed comes between them, so both strike the same row.
    EXPECT_EQ(f.printed(), pass(first) + pass('\0' + first.substr(0, 11)));
}

TEST(PrintLine, ReloadsTheSelectedFont) {
    RenderFixture f;
    f.add_font(1, make_test_font());
    f.add_font(12, make_test_font());
    f.use_font(1, make_test_font());
    f.font_digits = {'1', '2'};
    f.style.selected_font = 12;
    f.place('A');  // placed in font 1, as the test put it
    f.fake.files.opened.clear();
    EXPECT_TRUE(print_line(f.render, f.style, f.font_digits));
    // Drawing the glyph needed no font file, so the one file opened is the reload at the end of
    // print_line, named by the digits.
    EXPECT_EQ(f.fake.files.opened, (std::vector<std::string>{"FONT12"}));
    EXPECT_EQ(f.font.loaded_font, 12);

    // Same font: no load.
    f.fake.files.opened.clear();
    EXPECT_TRUE(print_line(f.render, f.style, f.font_digits));
    EXPECT_TRUE(f.fake.files.opened.empty());

    // Reload failure after a printed line.
    f.font_digits = {'7', ' '};
    f.style.selected_font = 7;
    // Here the line is already finished and the next one started when the load fails; a failure
    // during rendering, as in the next test, leaves the line as it was.
    EXPECT_FALSE(print_line(f.render, f.style, f.font_digits));
}

TEST(PrintLine, FontFailureWhileRenderingLeavesTheLine) {
    RenderFixture f;
    f.use_font(1, three_row_font());
    f.place('A');
    f.style.selected_font = 4;  // no FONT4
    // This strip belongs to font 4 while font 1 is loaded, so it is kept as a record and its font
    // is needed only when the row is rendered.
    f.place('A');
    f.style.selected_font = 1;
    EXPECT_FALSE(print_line(f.render, f.style, f.font_digits));
    // A row is rendered before the paper is fed to it, so a failure on the first inked row comes
    // before any feed or pass.
    EXPECT_EQ(f.printed(), "");
    EXPECT_EQ(f.band.vertical_debt, -15);
    EXPECT_EQ(f.line.column, 2);
    EXPECT_NE(f.line.row_lists[12], kNoRecord);
}

}  // namespace
}  // namespace vls
