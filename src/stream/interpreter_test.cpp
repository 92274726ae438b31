/*
 * Feeds text to the interpreter, mostly one byte at a time through the fixture's feed, and checks
 * what reached the printer and the console and what the state records hold afterwards. In direct
 * mode bytes go out as they come, so the printed bytes tell nearly everything. In graphics mode
 * characters gather on the print line first, so the column, style and font state are read as well.
 * State lasts between feed calls on one fixture, which some tests use to look at a line midway,
 * while table-driven tests build a new fixture for each case.
 */
#include "stream/interpreter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "render/line_renderer.h"
#include "stream/stream_fixture.h"

namespace vls {
namespace {

using namespace std::string_literals;

// The literal is split after the BEL because a hex escape takes in every hex digit that follows,
// and the E of ERROR is one.
const std::string kInvalidLf = "\r\n\x07"s + "ERROR - Invalid backslash command: '\\\n'\r\n";

// ---- Direct mode ----------------------------------------------------------

TEST(DirectMode, SendsEveryByteButTheBackslash) {
    StreamFixture t(Setup::kDirect);
    t.stream.formatted = true;  // an FF is sent all the same
    // The NUL is appended as a character, since a literal without the s suffix would end there. It
    // is sent like the other bytes because feed goes by the length of the text, whereas feed_line
    // would stop at it.
    const std::string text = "a\x1b\x01\x0c\r\t\x80\xff\x03 \n"s + '\0' + "z";
    t.feed(text);
    EXPECT_EQ(t.printed(), text);
    EXPECT_EQ(t.fake.console.text, "");
}

// The LF sends the off codes but leaves the style flags set, so the interpreter knows what to
// switch on again. The blank and the TAB pass unchanged, the bold command sends its ESC E at once,
// and only the c brings the on codes ahead of itself. The d follows its LF directly and does the
// same.
TEST(DirectMode, LineFeedSuspendsUnderlineAndDoubleWidthUntilTheFirstOtherCharacter) {
    // The off codes need the s suffix because they contain NUL bytes, the parameter that switches
    // each attribute off.
    const std::string off = "\x1b-\x00\x1bW\x00"s, on = "\x1b-\x01\x1bW\x01";
    StreamFixture t(Setup::kDirect);
    t.feed("\\U\\Wab\n \t\\Bc\nd");
    // The command after the blanks does not end the suspension.
    EXPECT_EQ(t.printed(), on + "ab" + off + "\n \t\x1b" + "E" + on + "c" + off + "\n" + on + "d");
    EXPECT_EQ(t.stream.attributes_suspended, 0);
}

TEST(DirectMode, LineFeedWithoutAttributesSendsOnlyTheLineFeed) {
    StreamFixture t(Setup::kDirect);
    // Underline is toggled on and off again before the LF, so the suspension starts with nothing
    // to switch off and ends at the b with nothing to restore.
    t.feed("\\U\\Ua\n b");
    EXPECT_EQ(t.printed(), "\x1b-\x01\x1b-\x00"s + "a\n b");
}

// In direct mode complete_font_number returns before it touches the font, yet it still swallows a
// second digit: in \12x the 2 is dropped and the x is sent. In \9\Bx the character after the digit
// is a backslash, which stays ordinary and so starts the bold command.
TEST(DirectMode, FontDigitCommandsSendNothingAndChangeNoFont) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\\12x", "x"}, {"\\1x", "x"}, {"\\05x", "x"}, {"\\9\\Bx", "\x1b" + "Ex"s}};
    for (const auto& [text, sent] : cases) {
        StreamFixture t(Setup::kDirect);
        t.feed(text);
        EXPECT_EQ(t.printed(), sent) << text;
        EXPECT_EQ(t.style.selected_font, 1) << text;
        EXPECT_TRUE(t.fake.files.opened.empty()) << text;
        EXPECT_EQ(t.stream.font_digit_pending, 0) << text;
    }
}

TEST(DirectMode, BackslashEndingALineTakesTheLineFeedAsCommand) {
    StreamFixture t(Setup::kDirect);
    // The first LF is consumed as the character of the backslash command, so it reaches the
    // console message but not the printer. The only LF printed is the one after the b.
    t.feed("a\\\nb\n");
    EXPECT_EQ(t.printed(), "ab\n");
    EXPECT_EQ(t.fake.console.text, kInvalidLf);
}

// ---- Raw mode, both modes ---------------------------------------------------

struct RawCase {
    std::string text;
    std::string sent;
};

// The parameter is true for graphics mode and false for direct mode.
class RawMode : public testing::TestWithParam<bool> {};

TEST_P(RawMode, SendsEverythingUpToTheClosingPair) {
    const std::vector<RawCase> cases = {
        {"\\[ab\n\x1b\f\\]", "ab\n\x1b\f"},
        {"\\[\\]", ""},
        {"\\[\\x\\]", "\\x"},
        {"\\[\\\\]", "\\"},        // two backslashes before "]" send one
        {"\\[\\\\\\]", "\\\\"},    // three send two
        {"\\[\\\\x\\]", "\\\\x"},  // a backslash pair not before "]" is sent whole
        {"\\[\\B\\U\\3\\]", "\\B\\U\\3"},
    };
    for (const RawCase& c : cases) {
        StreamFixture t(GetParam() ? Setup::kGraphics : Setup::kDirect);
        t.feed(c.text);
        EXPECT_EQ(t.printed(), c.sent) << c.text;
        EXPECT_EQ(t.stream.raw_mode, 0) << c.text;
        EXPECT_EQ(t.stream.pending_backslash, 0) << c.text;
        // Bold stays off although one case contains \B, which shows that commands inside raw mode
        // are sent as text and not carried out.
        EXPECT_EQ(t.style.bold, 0) << c.text;
        EXPECT_EQ(t.fake.console.text, "") << c.text;
    }
}

TEST_P(RawMode, LastsAcrossLinesUntilClosed) {
    StreamFixture t(GetParam() ? Setup::kGraphics : Setup::kDirect);
    // The three calls split the text inside raw mode and again between the closing backslash and
    // its bracket, so both raw_mode and pending_backslash have to survive from one call to the
    // next. The c comes after raw mode: direct mode sends it, graphics mode only places it on the
    // print line.
    t.feed("\\[a\n");
    t.feed("b\\");
    t.feed("]c");
    EXPECT_EQ(t.printed(), GetParam() ? "a\nb" : "a\nbc");
}

INSTANTIATE_TEST_SUITE_P(BothModes, RawMode, testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Graphics" : "Direct"; });

TEST(GraphicsRawMode, CountsNoColumnAndPrintsNoLine) {
    StreamFixture t(Setup::kGraphics);
    t.feed("ab\\[xy\n\\]c");
    EXPECT_EQ(t.printed(), "xy\n");  // at once, ahead of the line's graphics
    EXPECT_EQ(t.line.column, 3);     // the LF in raw mode did not print the line
}

// ---- Graphics mode -----------------------------------------------------------

struct FontCase {
    std::string text;
    u8 selected;
    // The two characters kept in font_digits; the second is a blank for a number of one digit.
    std::string digits;
    // The font files looked for, in order; empty when the wanted font is already loaded.
    std::vector<std::string> opened;
    i16 column;  // after the text
};

// A second digit settles the number at once, so \31 loads its font with nothing after it, while a
// single digit waits for the next character. In \3\1x that character is the backslash of the next
// command, so FONT3 is loaded before FONT1. A leading zero is replaced by the digit after it, as
// in \05. For 45 the file is FONT45 and selected_font is 45 % 31 = 14.
TEST(GraphicsFontDigits, SelectAndLoadTheFont) {
    const std::vector<FontCase> cases = {
        // Decided by the LF, which then prints the x: its strips were drawn
        // from font 1 as it was placed, so no font is loaded for it.
        {"x\\3\n", 3, "3 ", {"FONT3"}, 0},
        {"\\12x", 12, "12", {"FONT12"}, 1},
        {"\\1a", 1, "1 ", {}, 1},  // already loaded
        {"\\05x", 5, "5 ", {"FONT5"}, 1},
        {"\\0a", 0, "0 ", {"FONT0"}, 1},
        {"\\00", 0, "0 ", {"FONT0"}, 0},
        {"\\31", 31, "31", {"FONT31"}, 0},
        {"\\3a\\3b", 3, "3 ", {"FONT3"}, 2},
        {"\\3\\1x", 1, "1 ", {"FONT3", "FONT1"}, 1},
        // Above 31: the typed file, selected_font modulo 31.
        {"\\32", 1, "32", {"FONT32"}, 0},
        {"\\45", 14, "45", {"FONT45"}, 0},
        {"\\62", 0, "62", {"FONT62"}, 0},
    };
    for (const FontCase& c : cases) {
        StreamFixture t(Setup::kGraphics);
        // FONT1 is left out because the fixture supplies and loads it already.
        for (const char* name :
             {"FONT0", "FONT3", "FONT5", "FONT12", "FONT31", "FONT32", "FONT45", "FONT62"})
            t.fake.files.content[name] = test_font_file();
        t.feed(c.text);
        EXPECT_EQ(t.style.selected_font, c.selected) << c.text;
        EXPECT_EQ(std::string(t.stream.font_digits.begin(), t.stream.font_digits.end()), c.digits)
            << c.text;
        EXPECT_EQ(t.fake.files.opened, c.opened) << c.text;
        EXPECT_EQ(t.line.column, c.column) << c.text;
        EXPECT_TRUE(t.stream.line_ok) << c.text;
        EXPECT_EQ(t.fake.console.text, "") << c.text;
    }
}

// A line fed at once goes through the interpreter as its bytes fed one by
// one do: commands, raw mode, font digits, controls, a line that fills up,
// a missing font.
TEST(FeedLine, InterpretsEachByteAsFeedCharDoes) {
    const std::vector<std::string> texts = {
        "plain words and blanks\n",
        "a\\\\b\\Bbold\\B \\Uunder\\U\\C tab\there\n",
        "raw \\[\\\\\x1b@\\]after\n",
        "\\2two\\1one\\12x\\02y\n",
        "\\7ab\\Bc\n",
        std::string(140, 'w') + "\n",
        "\\P" + std::string(100, 'm') + "\\>\n",
        "\\<" + std::string(135, 'i') + "\n",
        "ctl\x01\x03\x80\xff\f\n",
        "ends with a backslash \\",
        "  two  blanks \\Pand  proportional  ones\\> \\Bbold  ones\\B end  \n",
    };
    for (int mode = 0; mode < 3; ++mode) {
        // Graphics mode, the same with widened blanks, direct mode.
        const bool graphics = mode != 2;
        for (const std::string& text : texts) {
            SCOPED_TRACE(text + (graphics ? " graphics" : " direct") +
                         (mode == 1 ? " widened" : ""));
            // Index 0 holds the result of feed_line, index 1 that of feed_char.
            std::string printed[2];
            std::vector<int> state[2];
            for (int pass = 0; pass < 2; ++pass) {
                StreamFixture t(graphics ? Setup::kGraphics : Setup::kDirect);
                t.add_font(2, make_test_font(8));
                t.add_font(12, make_test_font(16));
                if (mode == 1) {
                    // Each widened blank takes 2 dots more, the first three of them 3. The
                    // widening is set directly so that it holds for both passes; feed_widened_line
                    // would reset it and has no counterpart that goes byte by byte.
                    widen_blanks(t.render, 2, 3);
                }
                if (pass == 0) {
                    std::array<u8, 256> line = text_of(text);
                    feed_line(t.interpreter, line);
                } else {
                    for (char c : text) feed_char(t.interpreter, static_cast<u8>(c));
                }
                printed[pass] = t.printed();
                const StreamState& st = t.stream;
                // The state is compared besides the bytes because a text without a final LF, or
                // one cut short by a missing font, can leave differences that have not been
                // printed.
                state[pass] = {t.stream.line_ok,      t.line.column,        t.line.dot_x,
                               t.line.pool_next,      t.style.bold,         t.font.loaded_font,
                               st.raw_mode,           st.pending_backslash, st.line_wrapped,
                               st.font_digit_pending, t.band.vertical_debt};
            }
            EXPECT_EQ(printed[0], printed[1]);
            EXPECT_EQ(state[0], state[1]);
        }
    }
}

// The digit waits for the a, which completes number 7. The load fails before the a is placed, and
// line_ok then makes feed_char ignore everything up to the next begin_line, including the bold
// command and the later c.
TEST(GraphicsFontDigits, MissingFontSilencesTheRestOfTheLine) {
    StreamFixture t(Setup::kGraphics);
    // Index 0 is unused, since feed_line starts reading at index 1.
    std::array<u8, 12> line{0, '\\', '7', 'a', 'b', '\\', 'B', '\n', 0};
    feed_line(t.interpreter, line);
    EXPECT_FALSE(t.stream.line_ok);
    EXPECT_EQ(t.font.loaded_font, 7);
    EXPECT_EQ(t.line.column, 0);  // neither the "a" nor the "b"
    EXPECT_EQ(t.style.bold, 0);
    feed_char(t.interpreter, 'c');
    EXPECT_EQ(t.line.column, 0);
    EXPECT_EQ(t.fake.files.opened, std::vector<std::string>{"FONT7"});
}

TEST(GraphicsMode, PlacesPrintablesAndDropsOtherControls) {
    StreamFixture t(Setup::kGraphics);
    std::string text;
    // TAB, LF and FF are skipped because they move or print the line instead of being placed or
    // dropped.
    for (int c = 0; c < 32; ++c)
        if (c != '\t' && c != '\n' && c != '\f') text += static_cast<char>(c);
    text += " \x80\xff";
    t.feed(text);
    EXPECT_EQ(t.line.column, 8);  // 3, 4, 5, 6, 21 and the last three
    EXPECT_EQ(t.printed(), "");
    EXPECT_EQ(t.fake.console.text, "");
}

TEST(GraphicsMode, LineFeedPrintsTheLine) {
    StreamFixture t(Setup::kGraphics);
    // The CR is dropped in graphics mode, so the column stays at 2 until the LF prints the line.
    t.feed("ab\r");
    EXPECT_EQ(t.line.column, 2);
    t.feed("\n");
    EXPECT_EQ(t.line.column, 0);
    EXPECT_EQ(t.stream.line_wrapped, 0);
}

TEST(GraphicsMode, BackslashEndingALineContinuesThePrintLine) {
    StreamFixture t(Setup::kGraphics);
    t.feed("a\\\nb");
    EXPECT_EQ(t.line.column, 2);
    EXPECT_EQ(t.fake.console.text, kInvalidLf);
}

// The owed paper is fed as soon as the a is placed, taking the debt from -40 to -15, so the form
// feed is still the last byte sent. Once start_formatting has set formatted, an FF in the text is
// ignored and the line stays unprinted.
TEST(GraphicsMode, FormFeedBeforeTheFormatterOnly) {
    StreamFixture t(Setup::kGraphics);
    t.band.vertical_debt = -40;
    t.feed("ab\f");
    EXPECT_EQ(t.line.column, 0);
    ASSERT_FALSE(t.fake.printer.bytes.empty());
    EXPECT_EQ(t.fake.printer.bytes.back(), 0x0C);
    EXPECT_EQ(t.band.vertical_debt, -15);

    StreamFixture f(Setup::kGraphics);
    start_formatting(f.interpreter);
    f.feed("ab\f");
    EXPECT_EQ(f.line.column, 2);
    EXPECT_EQ(f.printed(), "");
}

// Blanks are placed up to and including the stop column: from column 5 the stop is 7, so columns
// 5, 6 and 7 are filled and the count becomes 8. From column 8 the next stop is 15, which gives
// 16.
TEST(GraphicsMode, TabPlacesBlanksToTheNextMultipleOfEight) {
    const std::vector<std::pair<int, int>> cases = {{0, 8}, {5, 8}, {7, 8}, {8, 16}, {127, 128}};
    for (auto [from, to] : cases) {
        StreamFixture t(Setup::kGraphics);
        t.feed("\\<" + std::string(from, 'x') + "\t");
        EXPECT_EQ(t.line.column, to) << from;
    }
}

TEST(GraphicsMode, FullLineIsPrintedAtColumn132AndItsLineFeedPrintsNothing) {
    StreamFixture t(Setup::kGraphics);
    t.feed("\\<" + std::string(131, 'x'));
    EXPECT_EQ(t.line.column, 131);
    t.feed("x");
    EXPECT_EQ(t.line.column, 0);
    EXPECT_EQ(t.stream.line_wrapped, 1);
    // With line_wrapped set, this LF only clears the flag. Without that, every line that exactly
    // fills the width would be followed by an empty one.
    t.feed("\n");
    EXPECT_EQ(t.stream.line_wrapped, 0);
    t.feed("y");
    EXPECT_EQ(t.line.column, 1);

    // A TAB at column 130 fills columns 130 and 131 only and ends the line.
    StreamFixture tab(Setup::kGraphics);
    // The stop after column 130 is 135 (7 + 8 * 16), but tab also ends at line_full, and
    // after_char then prints the line.
    tab.feed("\\<" + std::string(130, 'x') + "\t");
    EXPECT_EQ(tab.line.column, 0);
    EXPECT_EQ(tab.stream.line_wrapped, 1);
}

// Paper is fed only while the debt is below -15, and then just up to -15, so -15 and -3 stay as
// they are. A dropped character gets here too, because interpret_char calls after_char whatever
// graphics_char did with it.
TEST(GraphicsMode, FeedsOwedPaperAfterACharacter) {
    for (auto [debt, after] :
         std::vector<std::pair<i16, i16>>{{-40, -15}, {-16, -15}, {-15, -15}, {-3, -3}}) {
        StreamFixture t(Setup::kGraphics);
        t.band.vertical_debt = debt;
        t.feed("\x01");  // even a dropped control character
        EXPECT_EQ(t.band.vertical_debt, after) << debt;
    }
}

// ---- Graphics mode with the printing of lines ---------------------------------

TEST(GraphicsPrinting, AMissingFontFailsAtItsNextUse) {
    // "a" is placed in font 1, loaded at the start, whose file has gone by
    // the time the line is printed; "b" in font 3. The line prints from the
    // fonts in memory; selecting font 1 again fails and silences the rest
    // of that line.
    for (const std::string& end :
         std::vector<std::string>{"\n", "\f", "\\<" + std::string(130, 'b')}) {
        // Erasing the file leaves the font in memory untouched, so only a later load of FONT1 can
        // fail. In the third ending the a, the b and 130 more characters make 132 columns, which
        // prints the line without an LF.
        StreamFixture t(Setup::kGraphics);
        t.fake.files.content["FONT3"] = test_font_file();
        t.fake.files.content.erase("FONT1");
        t.feed("a\\3b" + end);
        EXPECT_TRUE(t.stream.line_ok) << end;
        EXPECT_EQ(t.fake.files.opened, (std::vector<std::string>{"FONT3"})) << end;
        ASSERT_FALSE(t.printed().empty()) << end;
        EXPECT_EQ(t.printed().back() == '\f', end == "\f") << end;
        // The c still prints in font 3; the d completes the number 1 and triggers the failing
        // load, so it is not placed.
        t.feed("c\\1d");
        EXPECT_FALSE(t.stream.line_ok) << end;
        EXPECT_EQ(t.fake.files.opened, (std::vector<std::string>{"FONT3", "FONT1"})) << end;
        const i16 column = t.line.column;
        const std::size_t printed = t.printed().size();
        t.feed("e\f");
        EXPECT_EQ(t.line.column, column) << end;
        EXPECT_EQ(t.printed().size(), printed) << end;
        EXPECT_EQ(t.fake.console.text, "") << end;
    }
}

// A command in the middle of a line must give the same bytes as one at its start, because the line
// is printed only at the LF. The comparison with the plain line makes sure the command has an
// effect at all.
TEST(GraphicsPrinting, SpacingQualityAndColourApplyToTheWholeLine) {
    for (const char* command : {"\\E", "\\F", "\\L", "\\!"}) {
        StreamFixture mid(Setup::kGraphics), front(Setup::kGraphics), none(Setup::kGraphics);
        mid.feed("ab"s + command + "cd\n");
        front.feed(command + "abcd\n"s);
        none.feed("abcd\n");
        EXPECT_EQ(mid.printed(), front.printed()) << command;
        EXPECT_NE(mid.printed(), none.printed()) << command;
    }
    StreamFixture colour(Setup::kGraphics);
    colour.feed("ab\\!cd\n");
    EXPECT_EQ(colour.printed().substr(0, 3), "\x1br\x00"s);
}

}  // namespace
}  // namespace vls
