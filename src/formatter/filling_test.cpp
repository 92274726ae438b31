#include "formatter/filling.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fonts/font_loader.h"
#include "formatter/formatter_fixture.h"
#include "formatter/justify.h"
#include "formatter/words.h"

namespace vls {
namespace {

// The first n lines of a printed text.
std::string head(const std::string& s, int n) {
    std::size_t at = 0;
    for (int k = 0; k < n && at != std::string::npos; ++k) at = s.find('\n', at + 1);
    return s.substr(0, at == std::string::npos ? s.size() : at + 1);
}

const char* kExample =
    "Now is the time for all good men to come to the aid of the party. "
    "And so on, and so forth! Is it? Yes.\n";

TEST(Filling, WorkedExampleInDirectMode) {
    FormatterFixture f;
    f.formatter.right_margin = 30;
    std::string out = f.print(kExample);
    EXPECT_EQ(head(out, 4),
              "Now  is  the time for all good\n"
              "men to come to the aid of  the\n"
              "party.   And  so  on,   and so\n"
              "forth! Is it? Yes.\n");
    // The end of the input fills the rest of the 66-line body.
    EXPECT_EQ(out.size(), head(out, 4).size() + 62);
    EXPECT_EQ(f.formatter.justify_flip, 1);  // three justified lines
}

// The same text in graphics mode: the same breaks, only the sentence blanks
// in the text, and the pad dots seen in where each word of the printed line
// was placed (pitch 24).
TEST(Filling, WorkedExampleInGraphicsMode) {
    FormatterFixture f;
    f.options.graphics_mode = true;
    f.fake.files.content["FONT1"] = test_font_file();
    ASSERT_TRUE(load_font(f.font, f.services.fonts, '1', ' '));
    f.formatter.right_margin = 30;
    struct Line {
        const char* text;
        int quotient, remainder;
    };
    const Line lines[] = {
        {"Now is the time for all good", 8, 0},
        {"men to come to the aid of the", 3, 3},
        {"party.  And so on,  and so", 19, 1},
    };
    // One word per input line, so that each justified line is the last one
    // placed when the word that breaks it has been taken.
    std::string text = kExample;
    int emitted = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find_first_of(" \n", at);
        i16 page_line = f.formatter.page_line;
        f.lines(text.substr(at, end - at) + "\n");
        at = end + 1;
        if (f.formatter.page_line == page_line) continue;
        ASSERT_LT(emitted, 3);
        const Line& l = lines[emitted++];
        std::string s = l.text;
        int gap = 0;
        for (std::size_t col = 0; col < s.size(); ++col) {
            if (col > 0 && s[col] != ' ' && s[col - 1] == ' ') ++gap;
            if (col == 0 || (s[col] != ' ' && s[col - 1] == ' ')) {
                EXPECT_EQ(f.line.column_x[col],
                          col * 24 + gap * l.quotient + std::min(gap, l.remainder))
                    << l.text << " column " << col;
            }
        }
    }
    EXPECT_EQ(emitted, 3);
    EXPECT_EQ(string_of(f.formatter.fill_line).substr(0, f.formatter.fill_length),
              "forth! Is it? Yes. ");
    EXPECT_EQ(f.formatter.justify_flip, 1);
}

TEST(Filling, HyphensAndBreaks) {
    struct Case {
        i16 room;
        const char* input;
        const char* output;
    };
    const Case cases[] = {
        {16, "aaaa bbbb cc co\\-operation\n", "aaaa bbbb cc co-\noperation\n"},
        {40, "aaa co\\-operation bbb\n", "aaa cooperation bbb\n"},
        {16, "aaaa bbbb well-known\n", "aaaa  bbbb well-\nknown\n"},
        {40, "aaaa well-known\n", "aaaa well-known\n"},
        {40, "this - that\n", "this -that\n"},
        // A hyphen joins only within one fill line.
        {40, "aaa bbb-\n\nnext para\n", "aaa bbb-\n\nnext para\n"},
        // Exactly the room is taken whole; one cell more breaks.
        {30, "aaaaaaaaa bbbbbbbbb cccccccccc\n", "aaaaaaaaa bbbbbbbbb cccccccccc\n"},
        {30, "aaaaaaaaa bbbbbbbbb ccccccccccc\n", "aaaaaaaaa            bbbbbbbbb\nccccccccccc\n"},
        // The spare cell goes to the sentence mark nearest the end.
        {30, "One. Two, three four five six seven\n", "One. Two,  three four five six\nseven\n"},
        // An overlong word stands alone and is never justified.
        {10, "aaaaaaaaaaaaaa b\n", "aaaaaaaaaaaaaa\nb\n"},
        // Input lines are joined; a TAB merely separates words.
        {40, "one two\n\tthree\n", "one two three\n"},
    };
    for (const Case& c : cases) {
        FormatterFixture f;
        f.formatter.right_margin = c.room;
        std::string out = f.print(c.input);
        EXPECT_EQ(out.substr(0, std::string(c.output).size()), c.output) << c.input;
        EXPECT_EQ(out.find_first_not_of('\n', std::string(c.output).size()), std::string::npos)
            << c.input;
    }
}

TEST(Filling, ParagraphsIndentsCentringAndNoWrap) {
    struct Case {
        std::string input;
        std::string output;
    };
    const std::string wide = std::string(90, 'x');
    const Case cases[] = {
        // Leading blanks end the paragraph and indent its first line only,
        // which gets a room three cells smaller.
        {"aaa bbb\n   " + std::string(38, 'c') + " " + std::string(39, 'd') + " eee fff\n",
         "aaa bbb\n   " + std::string(38, 'c') + "\n" + std::string(39, 'd') + " eee fff\n"},
        // A line of blanks flushes, prints an empty line and leaves the indent.
        {"aaa\n    \nbbb\n", "aaa\n\nbbb\n"},
        {".CE\nTitle\nbody\n", "                                     Title\nbody\n"},
        // Wider than the room: half the excess to the left, never past the margin.
        {".CE\n  " + wide + "\n", wide + "\n"},
        {".NW\na\tb  c\nd\n", "a\tb  c\nd\n"},
        // An empty line uses up the centring, and is moved to the middle too.
        {".CE\n\nx\n", std::string(40, ' ') + "\nx\n"},
    };
    for (const Case& c : cases) {
        FormatterFixture f;
        std::string out = f.print(c.input);
        EXPECT_EQ(out.substr(0, c.output.size()), c.output) << c.input;
    }
}

TEST(Filling, PrintedWidth) {
    struct Case {
        const char* text;
        i16 width;
    };
    const Case cases[] = {
        {"\\Bbold\\B", 4}, {"x\\\\y", 3},    {"\\12z", 1}, {"\\123", 1}, {"\\Wab\\Wc", 5},
        {"a\tb\n", 3},     {"\\Wab\\Cc", 5}, {"ab\\", 2},  // a lone backslash at the end counts
                                                           // nothing
    };
    for (const Case& c : cases) {
        FormatterFixture f;
        auto t = text_of(c.text);
        EXPECT_EQ(printed_width(f.formatting, t), c.width) << c.text;
    }
}

TEST(Filling, WordEndingInLoneBackslashKeepsEveryCharacter) {
    FormatterFixture f;
    f.lines("ab\\ cd\n");
    EXPECT_EQ(string_of(f.formatter.fill_line), "ab\\ cd ");
    EXPECT_EQ(f.formatter.fill_width, 6);
}

TEST(Filling, DoubleWidthMessagesAndHyphens) {
    FormatterFixture f;
    f.lines("aa \\Wbb cc\\W dd\n");
    EXPECT_EQ(f.fake.console.text, "\r\n\aERROR - Double Width active beyond word");

    // A soft hyphen measured in double width takes two cells away when the
    // next piece joins; a word ending with a hyphen draws no message.
    FormatterFixture g;
    g.lines("\\Wab\\-\ncd\\W\n");
    EXPECT_EQ(g.fake.console.text, "");
    EXPECT_EQ(string_of(g.formatter.fill_line), "\\Wabcd\\W ");
    EXPECT_EQ(g.formatter.fill_width, 9);

    FormatterFixture h;
    h.lines("\\Wab-\ncd\\W\n");
    EXPECT_EQ(h.fake.console.text, "");
    EXPECT_EQ(string_of(h.formatter.fill_line), "\\Wab-cd\\W ");
    EXPECT_EQ(h.formatter.fill_width, 11);  // the hyphen keeps its two cells
}

TEST(Filling, NextWord) {
    struct Case {
        const char* line;
        i16 start;
        const char* word;
        i16 next;  // 0: the line's NUL follows the word
        u8 soft, hard;
    };
    const Case cases[] = {
        {" \t\nab cd\n", 1, "ab", 6, 0, 0},
        {"co\\-op\n", 1, "co-", 5, 1, 0},
        {"well-known\n", 1, "well-", 6, 0, 1},
        {"a\\\\-b\n", 1, "a\\-", 5, 1, 0},  // "\\-" is a soft hyphen even after a backslash
        {"- x\n", 1, "-", 2, 0, 1},
        {"ab\n", 3, "", 0, 0, 0},
        {"ab", 1, "ab", 3, 0, 0},  // a word that runs into the NUL is still taken
    };
    for (const Case& c : cases) {
        FormatterFixture f;
        auto line = text_of(c.line);
        WordBuffer word{};
        word.fill(0xA5);
        EXPECT_EQ(next_word(f.formatting, line, c.start, word), c.next) << c.line;
        EXPECT_EQ(string_of(word), c.word) << c.line;
        EXPECT_EQ(f.formatter.word_soft_hyphen, c.soft) << c.line;
        EXPECT_EQ(f.formatter.word_hard_hyphen, c.hard) << c.line;
    }
}

// A line full of commands (characters without width) is broken by the buffer
// test and has far more spare cells than fill_line has room for.
TEST(Filling, JustifiedLineNeverOverrunsFillLine) {
    std::string word = "a.";
    for (int k = 0; k < 10; ++k) word += "\\B";
    std::string seven;
    for (int k = 0; k < 7; ++k) seven += word + " ";
    const std::string input = seven + "\n" + seven + "\n";
    for (u8 graphics : {u8{0}, u8{1}}) {
        FormatterFixture f(graphics ? Setup::kGraphics : Setup::kDirect);
        f.lines(".EN\n");
        f.formatter.hf_line.fill(0xA5);  // the bytes behind fill_line
        f.lines(input);
        EXPECT_TRUE(std::all_of(f.formatter.hf_line.begin(), f.formatter.hf_line.end(),
                                [](u8 b) { return b == 0xA5; }));
        // The words after the break wait whole in fill_line.
        EXPECT_EQ(string_of(f.formatter.fill_line).substr(0, f.formatter.fill_length),
                  word + " " + word + " " + word + " ");
        if (graphics == 1) continue;
        // The first line: every character of its 11 words, within index 253.
        std::string raw = f.fake.printer.text();
        std::string first = raw.substr(0, raw.find('\n'));
        EXPECT_LE(first.size(), 253u);
        EXPECT_EQ(std::count(first.begin(), first.end(), 'a'), 11);
        EXPECT_EQ(std::count(first.begin(), first.end(), '\x1b'),
                  110);  // each \\B sends ESC E or ESC F
        EXPECT_EQ(std::count(first.begin(), first.end(), '.'), 11);
        EXPECT_GT(std::count(first.begin(), first.end(), ' '), 10);  // widened
    }
}

}  // namespace
}  // namespace vls
