/*
 * Runs dot lines through a started formatter and checks what they leave behind: a setting in the
 * formatter state, text on the fake console or bytes at the fake printer. The parser and the
 * bounds rule are also called directly. Each row that goes through the formatter gets a fixture of
 * its own, so a relative argument starts from the default or from the earlier lines of the same
 * row. Order matters where words still wait in fill_line, since some commands print them first and
 * others let the next text line join them.
 */
#include "formatter/dot_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "formatter/formatter_fixture.h"

namespace vls {
namespace {

// Lines are 1-based: in ".PL 60" the dot is at 1 and the letters at 2 and 3, so the argument is
// read from 4. A line feed as sign tells a missing argument from the 'E' of ".PLEASE", though both
// have the value 0.
TEST(DotCommands, ParseArgument) {
    struct Case {
        const char* line;
        i16 start, value, sign;
    };
    const Case cases[] = {
        {".PL 60\n", 4, 60, '6'}, {".pl60\n", 4, 60, '6'},       {".PL \t+10\n", 4, 10, '+'},
        {".PL -7x\n", 4, 7, '-'}, {".PL\n", 4, 0, '\n'},         {".PLEASE\n", 4, 0, 'E'},
        {".PL +\n", 4, 0, '+'},   {".PL 70000\n", 4, 4464, '7'},  // wraps at 16 bits
    };
    for (const Case& c : cases) {
        auto t = text_of(c.line);
        Argument a = parse_argument(t, c.start);
        EXPECT_EQ(a.value, c.value) << c.line;
        EXPECT_EQ(a.sign, c.sign) << c.line;
    }
    // The lower bound wins when the bounds cross.
    EXPECT_EQ(apply_argument(5, {3, '+'}, 0, 10, 2), 10);
}

// Every numeric command: its default, relative forms, non-numeric argument
// and both bounds, seen in the setting it changes.
TEST(DotCommands, ArgumentRules) {
    using Get = std::function<int(const FormatterState&)>;
    // The default is 66, so -6 gives 60. A non-numeric argument counts as an absolute 0 and ends
    // at the lower bound, which is 1 here but 4 once .EH, .OF and .EF are set.
    const Get page_length = [](const FormatterState& s) { return s.page_length; };
    // The upper bound follows the right margin and stays one cell below it: 79 for a margin of 80,
    // 59 for 60.
    const Get left = [](const FormatterState& s) { return s.left_margin; };
    // The lower bound keeps one cell free behind left margin and indent: 10 + 0 + 1 = 11, and with
    // .TI 5 it is 10 + 5 + 1 = 16.
    const Get right = [](const FormatterState& s) { return s.right_margin; };
    const Get spacing = [](const FormatterState& s) { return s.line_spacing; };
    const Get even_off = [](const FormatterState& s) { return s.even_offset; };
    const Get odd_off = [](const FormatterState& s) { return s.odd_offset; };
    // The stored width is two less than the bounded argument: 40 gives 38, and 0 is first raised
    // to 1 and so gives -1.
    const Get width = [](const FormatterState& s) { return s.hf_width; };
    // Both .TI and .PP set this field, with different upper bounds: .TI stops one cell before the
    // right margin, as in 60 - 20 - 1 = 39, while .PP 200 gives 80.
    const Get indent = [](const FormatterState& s) { return s.indent; };
    const Get feeds = [](const FormatterState& s) { return s.last_line_feed; };
    const Get next_page = [](const FormatterState& s) { return s.next_page_number; };
    struct Case {
        const char* lines;
        Get get;
        int want;
    };
    const Case cases[] = {
        {".PL 60\n", page_length, 60},
        {".pl60\n", page_length, 60},
        {".PL 60\n.PL\n", page_length, 66},
        {".PL +10\n", page_length, 76},
        {".PL -6\n", page_length, 60},
        {".PL 0\n", page_length, 1},
        {".EH a\n.OF b\n.EF c\n.PL 0\n", page_length, 4},
        {".PL 400\n", page_length, 300},
        {".PLEASE\n", page_length, 1},
        {".LM 10\n", left, 10},
        {".LM 10\n.LM\n", left, 0},
        {".LM 10\n.LM +5\n", left, 15},
        {".LM 90\n", left, 79},
        {".LM -3\n", left, 0},
        {".RM 60\n.LM 90\n", left, 59},
        {".RM 60\n", right, 60},
        {".RM 60\n.RM\n", right, 80},
        {".RM 100\n", right, 80},
        {".LM 10\n.RM 5\n", right, 11},
        {".LM 10\n.TI 5\n.RM 5\n", right, 16},
        {".RM -10\n", right, 70},
        {".LS 3\n", spacing, 3},
        {".LS 3\n.LS\n", spacing, 1},
        {".LS 0\n", spacing, 1},
        {".LS 25\n", spacing, 20},
        {".LS 3\n.LS +2\n", spacing, 5},
        {".EE 5\n", even_off, 5},
        {".EE 50\n", even_off, 40},
        {".EE -50\n", even_off, -40},
        {".EE 5\n.EE\n", even_off, 0},
        {".EE 5\n.EE -7\n", even_off, -2},
        {".OE 40\n.OE +1\n", odd_off, 40},
        {".OE x\n", odd_off, 0},
        {".SW 40\n", width, 38},
        {".SW 40\n.SW\n", width, 78},
        {".SW +0\n", width, 78},
        {".SW 0\n", width, -1},
        {".SW 99\n", width, 78},
        {".SW 40\n.SW -10\n", width, 28},
        {".TI 5\n", indent, 5},
        {".TI -90\n", indent, -80},
        {".TI 100\n", indent, 79},
        {".LM 20\n.RM 60\n.TI 100\n", indent, 39},
        {".TI 5\n.TI +3\n", indent, 8},
        {".TI 5\n.TI\n", indent, 0},
        {".PP 5\n", indent, 5},
        {".PP 200\n", indent, 80},
        {".PP -100\n", indent, -80},
        {".PP\n", indent, 0},
        {".LF 3\n", feeds, 3},
        {".LF\n", feeds, 1},
        {".LF 500\n", feeds, 300},
        {".LF 3\n.LF +2\n", feeds, 5},
        {".LF 3\n.LF -5\n", feeds, 0},
        {".PN\n", next_page, 1},
        {".PN 7\n", next_page, 7},
        {".PN 9999\n", next_page, 8888},
        {".PN -1\n", next_page, 0},
        {".PN 7\n.PN +3\n", next_page, 10},
    };
    for (const Case& c : cases) {
        FormatterFixture f;
        f.lines(c.lines);
        EXPECT_EQ(c.get(f.formatter), c.want) << c.lines;
        // Out-of-range and non-numeric arguments are corrected silently; no message may appear.
        EXPECT_EQ(f.fake.console.text, "") << c.lines;
    }
}

// The word "aaa" still waits in fill_line when the command arrives. A command that ends the
// paragraph leaves it alone on the first line; after the others "bbb" joins it.
TEST(DotCommands, FlushBeforeTheEffect) {
    struct Case {
        const char* command;
        const char* first_line;
    };
    const Case cases[] = {
        {".CE", "aaa\n"},        {".FP", "aaa\n"},       {".NW", "aaa\n"},    {".RR", "aaa\n"},
        {".TI 0", "aaa\n"},      {".WW", "aaa\n"},       {".PP 0", "aaa\n"},  {".LF 0", "aaa\n"},
        {".LS 1", "aaa bbb\n"},  {".EE 0", "aaa bbb\n"}, {"..", "aaa bbb\n"}, {".ST", "aaa bbb\n"},
        {".SW 80", "aaa bbb\n"}, {".LI 7", "aaa bbb\n"},
    };
    for (const Case& c : cases) {
        FormatterFixture f;
        std::string out = f.print(std::string("aaa\n") + c.command + "\nbbb\n");
        // Only the start is compared, because print() also completes the page and so adds empty
        // lines.
        EXPECT_EQ(out.substr(0, std::string(c.first_line).size()), c.first_line) << c.command;
    }
}

// The message quotes two characters from the first non-blank behind the dot, even when the second
// is the line feed, as for ".L". A second dot makes the rest a comment, so "..PL 5" changes
// nothing.
TEST(DotCommands, InvalidCommandsAndComments) {
    struct Case {
        const char* line;
        const char* console;
    };
    const Case cases[] = {
        {".xy 5\n", "\r\n\aERROR - Invalid dot formatting command: 'xy'\r\n"},
        {". \tZZ\n", "\r\n\aERROR - Invalid dot formatting command: 'ZZ'\r\n"},
        {".L\n", "\r\n\aERROR - Invalid dot formatting command: 'L\n'\r\n"},
        {".  . anything at all\n", ""},
        {"..PL 5\n", ""},
    };
    for (const Case& c : cases) {
        FormatterFixture f;
        f.lines(c.line);
        EXPECT_EQ(f.fake.console.text, c.console) << c.line;
        EXPECT_EQ(f.formatter.page_length, 66) << c.line;
        EXPECT_TRUE(f.fake.printer.bytes.empty()) << c.line;
    }
}

// The sign has no relative meaning here: +6 sends the same code as 6. A value other than 6 or 8,
// such as 7, sends nothing.
TEST(DotCommands, LinesPerInch) {
    struct Case {
        const char* line;
        const char* code;  // of "\\s" (six lines per inch) or "\\e" (eight)
    };
    const Case cases[] = {
        {".LI 6\n", "\x1b\x33\x24"},
        {".LI +6\n", "\x1b\x33\x24"},
        {".LI 8\n", "\x1b\x30"},
        {".LI 7\n", ""},
    };
    for (const Case& c : cases) {
        FormatterFixture f;
        f.lines(c.line);
        std::string sent = f.fake.printer.text();
        EXPECT_EQ(sent, c.code) << c.line;
    }
}

// .RR turns off justifying but still fills lines, .NW turns off both, and .WW brings both back.
TEST(DotCommands, FillingModes) {
    struct Case {
        const char* lines;
        u8 justify, no_wrap;
    };
    const Case cases[] = {
        {".NW\n", 0, 1},
        {".RR\n", 0, 0},
        {".NW\n.WW\n", 1, 0},
        {".NW\n.RR\n", 0, 0},
    };
    for (const Case& c : cases) {
        FormatterFixture f;
        f.lines(c.lines);
        EXPECT_EQ(f.formatter.justify, c.justify) << c.lines;
        EXPECT_EQ(f.formatter.no_wrap, c.no_wrap) << c.lines;
    }
    FormatterFixture r;
    r.formatter.right_margin = 12;
    // "aaaa bbb cc" takes 11 of the 12 cells and "dd" would need 14 in all, so the line breaks.
    // The spare cell stays at the end instead of widening a gap.
    EXPECT_EQ(r.print(".RR\naaaa bbb cc dd\n").substr(0, 18), "aaaa bbb cc\ndd\n\n\n\n");
}

}  // namespace
}  // namespace vls
