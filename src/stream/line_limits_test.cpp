// The print line through the stream interpreter in graphics mode: when a
// line is printed, and the paper owed after it.
#include <gtest/gtest.h>

#include "render/passes.h"
#include "stream/interpreter.h"
#include "stream/stream_fixture.h"

namespace vls {
namespace {

struct LineRun : StreamFixture {
    LineRun() {
        use_font(1, make_test_font(12, true, 0x81));
        stream.line_ok = true;
    }
};

TEST(LineLimits, The80thCharacterAtPitch24PrintsTheLine) {
    LineRun t;
    t.feed(std::string(79, 'A'));
    EXPECT_EQ(t.printed(), "");
    t.feed("A");  // line_extent reaches 1920
    const std::string after_full_line = t.printed();
    EXPECT_NE(after_full_line, "");
    EXPECT_EQ(t.line.column, 0);
    EXPECT_EQ(t.stream.line_wrapped, 1);
    t.feed("\n");  // prints nothing more: no empty line
    EXPECT_EQ(t.printed(), after_full_line);
    EXPECT_EQ(t.stream.line_wrapped, 0);

    // A longer line goes on on the next print line; its LF prints that.
    LineRun u;
    u.feed(std::string(81, 'A'));
    const std::size_t first_line = u.printed().size();
    EXPECT_EQ(u.line.column, 1);
    u.feed("\n");
    EXPECT_GT(u.printed().size(), first_line);
    EXPECT_EQ(u.line.column, 0);
}

// Column count of the last ESC Z pass in out.
int last_pass_columns(const std::string& out) {
    std::size_t at = out.rfind("\x1bZ");
    if (at == std::string::npos || at + 3 >= out.size()) return -1;
    return static_cast<u8>(out[at + 2]) | static_cast<u8>(out[at + 3]) << 8;
}

TEST(LineLimits, TabAtColumn130FillsTheLastTwoColumnsAndPrintsTheLine) {
    LineRun t;
    t.style.pitch_dots = 14;
    t.style.underline = 1;          // makes the blanks visible as underline strips
    t.feed(std::string(130, 'A'));  // 1820 dots
    EXPECT_EQ(t.printed(), "");
    t.feed("\t");
    EXPECT_EQ(t.line.column, 0);
    EXPECT_EQ(t.stream.line_wrapped, 1);
    // The underline row ends with the blank of column 131: its 6 condensed
    // columns start at 131 * 14 + 4, and 9 more columns follow.
    EXPECT_EQ(last_pass_columns(t.printed()), 131 * 14 + 4 + 6 + 9 + 1);
    const std::string out = t.printed();
    t.feed("\n");
    EXPECT_EQ(t.printed(), out);
}

TEST(LineLimits, PaperOwedAfterALineIsFedAtOnce) {
    LineRun t;
    t.use_font(1, font_with("A", Glyph{2,
                                       false,
                                       {GlyphStrip{0, {0x01, 0x02}}, GlyphStrip{1, {0x03, 0x04}},
                                        GlyphStrip{2, {0x05, 0x06}}}}));
    t.style.proportional = 1;
    t.feed("A\n");
    // Rows 12 to 14 from rest leave vertical_debt at -34: 19 more are fed.
    const std::string tail = std::string("\x1b\x33\x13\n\x1b\x33\x24", 7);
    const std::string out = t.printed();
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_EQ(t.band.vertical_debt, -15);

    // A second line starts from rest again: the same bytes once more.
    t.feed("A\n");
    EXPECT_EQ(t.printed(), out + out);
}

}  // namespace
}  // namespace vls
