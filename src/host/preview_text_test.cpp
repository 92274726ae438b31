/*
 * Checks how the placed glyphs of a printed line turn into text marks, and when PreviewText passes
 * those marks on. Strings go through line_of to become glyphs and through marks_of to become
 * marks, which text_of reduces to their characters. The last test drives PreviewText itself, glyph
 * by glyph and then line_printed, with both callbacks writing to one list so that their order
 * shows.
 */
#include "host/preview_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vls {
namespace {

// A line of fixed-pitch characters (24 dots each); '_' stands for a blank
// widened by 5 dots of justification.
std::vector<PlacedGlyph> line_of(const std::string& text, i16 top = 12, i16 height = 24) {
    std::vector<PlacedGlyph> line;
    i16 x = 0;
    for (char c : text) {
        PlacedGlyph g;
        g.code = static_cast<u8>(c == '_' ? ' ' : c);
        g.blank = g.code == ' ';
        g.x = x;
        g.width = 24;
        g.pad = c == '_' ? 5 : 0;
        g.top = top;
        g.height = height;
        line.push_back(g);
        // A widened blank moves the next glyph by 29 dots: in "a_b" the b stands at 24 + 29 = 53.
        x = static_cast<i16>(x + g.width + g.pad);
    }
    return line;
}

std::vector<escpview::TextMark> marks_of(const std::vector<PlacedGlyph>& line) {
    // The spare element gives even an empty line a real buffer; the count line_marks returns then
    // cuts off what it did not fill.
    std::vector<escpview::TextMark> out(line.size() + 1);
    out.resize(line_marks(line.data(), line.size(), out.data()));
    return out;
}

std::string text_of(const std::vector<escpview::TextMark>& marks) {
    std::string s;
    for (const auto& m : marks) s += static_cast<char>(m.code);
    return s;
}

TEST(LineMarks, EveryCharacterAndBlankInReadingOrder) {
    using namespace std::string_literals;
    struct Case {
        std::string line, text;
    };
    // The s suffix keeps the zero byte inside the string instead of ending it there, and the split
    // after \xff stops the b from being read as another hex digit.
    const Case cases[] = {
        {"ab cd", "ab cd"},
        {"    ab  cd   ", "    ab  cd"},  // indents and runs of blanks; none at the end
        {"ab_cd__ef", "ab cd  ef"},       // justified blanks
        {"a\xff"
         "b\0c"s,
         "a b c"},  // blanks of code page 437
        {"     ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(text_of(marks_of(line_of(c.line))), c.text);
    }
}

TEST(LineMarks, MarksCoverTheCellsAndBlanksTheirWidenedCells) {
    const auto marks = marks_of(line_of("  ab__c"));
    ASSERT_EQ(marks.size(), 7u);
    // A justified blank is 24 + 5 = 29 dots, so its mark is 87 wide and the next one starts at 288
    // + 87 = 375.
    struct Want {
        int x, width;
        char code;
    };
    // In 1/720 inch: three times the dots.
    const Want want[] = {{0, 72, ' '},   {72, 72, ' '},  {144, 72, 'a'}, {216, 72, 'b'},
                         {288, 87, ' '}, {375, 87, ' '}, {462, 72, 'c'}};
    for (std::size_t i = 0; i < marks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(marks[i].x, want[i].x);
        EXPECT_EQ(marks[i].width, want[i].width);
        EXPECT_EQ(marks[i].code, want[i].code);
        // Unlike x and width, the vertical values are not multiplied by three.
        EXPECT_EQ(marks[i].y, 12);
        EXPECT_EQ(marks[i].height, 24);
    }
}

TEST(LineMarks, RaisedAndLoweredGlyphsStayInTheLine) {
    struct Case {
        const char* name;
        i16 top, height;
        int y, rows;
    };
    // The normal cell spans rows 12 to 36. Glyphs reaching past it are expected as 16 rows against
    // the edge they cross: 0 to 24 becomes 12 to 28, and 22 to 46 becomes 20 to 36.
    const Case cases[] = {
        {"normal", 12, 24, 12, 24},
        {"half height", 24, 12, 24, 12},
        {"superscript", 0, 24, 12, 16},
        {"subscript", 22, 24, 20, 16},
        {"half-height subscript", 34, 12, 20, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto marks = marks_of(line_of("x", c.top, c.height));
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].y, c.y);
        EXPECT_EQ(marks[0].height, c.rows);
    }
}

TEST(PreviewText, DeliversTheBytesBeforeMarkingEachLine) {
    std::vector<std::string> events;
    PreviewText text(
        [&events] { events.push_back("deliver"); },
        [&events](const escpview::TextMark& m, int dy) {
            events.push_back(std::string(1, static_cast<char>(m.code)) + "@" + std::to_string(dy));
        });
    for (const PlacedGlyph& g : line_of(" a b")) text.glyph_placed(g);
    text.line_printed(-12);
    // A line of blanks (or none) marks nothing and needs no delivery.
    for (const PlacedGlyph& g : line_of("   ")) text.glyph_placed(g);
    text.line_printed(-12);
    text.line_printed(24);
    for (const PlacedGlyph& g : line_of("c")) text.glyph_placed(g);
    text.line_printed(30);
    // The 42 is 30 - (-12), so the 24 passed with the empty line plays no part in it.
    EXPECT_EQ(events,
              (std::vector<std::string>{"deliver", " @0", "a@0", " @0", "b@0", "deliver", "c@42"}));
}

}  // namespace
}  // namespace vls
