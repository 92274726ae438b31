/*
 * Feeds backslash commands to a fresh stream fixture and compares what reached the printer, the
 * console and the style with what is expected. Most cases are table rows run by check, once as
 * written and once with lower-case command letters, in direct or in graphics mode. The remaining
 * tests look at state the rows do not cover: print quality, the column, the wrap flag, pending
 * font digits, raw mode and the error message.
 */
#include "stream/commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "stream/stream_fixture.h"

namespace vls {
namespace {

using namespace std::string_literals;

// The tuple holds references into s, so it is good only while s lives; a temporary lasts to the
// end of the comparison it is written in.
auto fields(const StyleState& s) {
    return std::tie(s.bold, s.underline, s.double_width, s.italic, s.half_height, s.selected_font,
                    s.proportional, s.pitch_dots, s.vertical_shift, s.line_advance);
}

using StyleChange = std::function<void(StyleState&)>;

struct CommandCase {
    std::string text;
    std::string sent;
    StyleChange change;  // from the start values
};

// For rows whose commands send something or cancel out but leave the style at its start values.
const StyleChange kNone = [](StyleState&) {};

// The same text with its command letters in lower case.
std::string lower_letters(std::string s) {
    // Stops one short of the end, so a final backslash with nothing after it is left alone.
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '\\') {
            // Steps over the command character too. Otherwise the second backslash of a pair would
            // count as the start of another command and the letter after it would be lowered.
            ++i;
            s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        }
    return s;
}

// Runs every case, and again with lower-case command letters, which must
// act the same.
void check(bool graphics, const std::vector<CommandCase>& cases) {
    for (const CommandCase& c : cases) {
        for (const std::string& text : {c.text, lower_letters(c.text)}) {
            // A new fixture for each text: the attribute commands toggle, so a bold left on by the
            // first run would be switched off by the second.
            StreamFixture t(graphics ? Setup::kGraphics : Setup::kDirect);
            t.feed(text);
            // Starts from the defaults of StyleState, so a row's change names only the fields that
            // end up different.
            StyleState want;
            c.change(want);
            EXPECT_EQ(t.printed(), c.sent) << text;
            EXPECT_EQ(fields(t.style), fields(want)) << text;
            EXPECT_EQ(t.fake.console.text, "") << text;
            // No row places a character: in direct mode even the backslash pair goes out as text
            // and leaves the column at 0.
            EXPECT_EQ(t.line.column, 0) << text;
        }
    }
}

// ESC followed by the given bytes.
std::string esc(const std::string& rest) {
    // Joined at run time because a hex escape takes in every hex digit after it: written as one
    // literal, "\x1bE" would not be ESC and E.
    return "\x1b" + rest;
}

// An even number of toggles ends at the start style, an odd number does not: \H three times leaves
// half height on. Italic and half height change their flags but send nothing.
TEST(DirectCommands, SendTheirCodesAndChangeTheirFlags) {
    const std::string bold_on = esc("E"), bold_off = esc("F");
    // The off codes end in a NUL, which the s suffix keeps; as a plain C string the parameter byte
    // would be lost.
    const std::string ul_on = esc("-\x01"), ul_off = esc("-\x00"s);
    const std::string wide_on = esc("W\x01"), wide_off = esc("W\x00"s);
    const std::string prop_off = esc("p\x00"s), cancel_shift = esc("T");
    const std::vector<CommandCase> cases = {
        {"\\B", bold_on, [](StyleState& s) { s.bold = 1; }},
        {"\\B\\B", bold_on + bold_off, kNone},
        {"\\U", ul_on, [](StyleState& s) { s.underline = 1; }},
        {"\\U\\U", ul_on + ul_off, kNone},
        {"\\W", wide_on, [](StyleState& s) { s.double_width = 1; }},
        {"\\W\\W", wide_on + wide_off, kNone},
        {"\\I", "", [](StyleState& s) { s.italic = 1; }},
        {"\\H\\H\\H", "", [](StyleState& s) { s.half_height = 1; }},
        {"\\C", bold_off + ul_off + wide_off + cancel_shift, kNone},
        {"\\B\\U\\W\\I\\H\\V\\P\\C",
         bold_on + ul_on + wide_on + esc("S\x01") + "\x12" + esc("p\x01") + bold_off + ul_off +
             wide_off + cancel_shift,
         [](StyleState& s) { s.proportional = 1; }},
        {"\\V", esc("S\x01"), [](StyleState& s) { s.vertical_shift = 10; }},
        {"\\^", esc("S\x00"s), [](StyleState& s) { s.vertical_shift = -12; }},
        {"\\V\\N", esc("S\x01") + cancel_shift, kNone},
        // Pitch: the printer's own; StyleState is not changed.
        {"\\>", "\x12" + esc("P"), kNone},
        {"\\|", "\x12" + esc("M"), kNone},
        {"\\<", "\x0f", kNone},
        {"\\P\\>\\<", "\x12" + esc("p\x01") + prop_off + "\x12" + esc("P") + prop_off + "\x0f",
         [](StyleState& s) { s.proportional = 1; }},
        {"\\P\\|", "\x12" + esc("p\x01") + prop_off + "\x12" + esc("M"),
         [](StyleState& s) { s.proportional = 1; }},
        // Line spacing: the printer's own.
        {"\\E", esc("0"), kNone},
        {"\\S", esc("3\x24"), kNone},
        {"\\!\\@\\$\\%\\&\\*\\=",
         esc("r\x00"s) + esc("r\x01") + esc("r\x02") + esc("r\x03") + esc("r\x04") + esc("r\x05") +
             esc("r\x06"),
         kNone},
        {"\\\\", "\\", kNone},
        {"\\]\\-\\F\\Q\\L", "", kNone},
    };
    check(false, cases);
}

// Here pitch and spacing land in the style instead of the printer. \<\P\> ends at the start values
// because the last command sets 24 dots and also switches proportional spacing off.
TEST(GraphicsCommands, ChangeTheStyleAndSendOnlyColours) {
    check(true,
          {
              {"\\B", "", [](StyleState& s) { s.bold = 1; }},
              {"\\B\\B", "", kNone},
              {"\\U\\W\\I\\H", "",
               [](StyleState& s) { s.underline = s.double_width = s.italic = s.half_height = 1; }},
              {"\\U\\W\\I\\H\\U\\W\\I\\H", "", kNone},
              // \C leaves pitch, proportional spacing and line spacing alone.
              {"\\B\\U\\W\\I\\H\\^\\P\\E\\|\\C", "",
               [](StyleState& s) {
                   // \P leaves no trace in this row, as the later \| has already switched it off.
                   // \C then clears the five flags and the superscript, so only pitch and line
                   // advance differ.
                   s.pitch_dots = 20;
                   s.line_advance = 27;
               }},
              {"\\V", "", [](StyleState& s) { s.vertical_shift = 10; }},
              {"\\^", "", [](StyleState& s) { s.vertical_shift = -12; }},
              {"\\^\\N", "", kNone},
              {"\\|", "", [](StyleState& s) { s.pitch_dots = 20; }},
              {"\\<", "", [](StyleState& s) { s.pitch_dots = 14; }},
              {"\\P", "", [](StyleState& s) { s.proportional = 1; }},
              {"\\<\\P\\>", "", kNone},
              {"\\P\\|", "", [](StyleState& s) { s.pitch_dots = 20; }},
              {"\\E", "", [](StyleState& s) { s.line_advance = 27; }},
              {"\\E\\S", "", kNone},
              {"\\!\\=", esc("r\x00"s) + esc("r\x06"), kNone},
              {"\\]\\-", "", kNone},
          });
}

TEST(Commands, QualityInBothModes) {
    for (bool graphics : {false, true}) {
        // Rows with two commands show that the later one wins: \L sets 3, then \q sets 2.
        for (auto [text, quality] : std::vector<std::pair<std::string, u8>>{
                 {"\\F", 1}, {"\\l", 3}, {"\\L\\q", 2}, {"\\f\\L", 3}}) {
            StreamFixture t(graphics ? Setup::kGraphics : Setup::kDirect);
            t.feed(text);
            EXPECT_EQ(t.options.quality, quality) << text;
            EXPECT_EQ(t.printed(), "") << text;
        }
    }
}

TEST(Commands, ColourGoesOutAtOnceAheadOfTheLine) {
    StreamFixture t(Setup::kGraphics);
    // Four characters are placed and the command takes no column, yet only the colour code has
    // been printed, since the line is still being built.
    t.feed("ab\\!cd");
    EXPECT_EQ(t.printed(), "\x1br\x00"s);
    EXPECT_EQ(t.line.column, 4);
}

TEST(Commands, BackslashPairIsAPrintedCharacterInGraphicsMode) {
    StreamFixture t(Setup::kGraphics);
    t.feed("a\\\\");
    EXPECT_EQ(t.line.column, 2);
    EXPECT_EQ(t.printed(), "");

    // It counts for the full-line check, and clears line_wrapped.
    StreamFixture full(Setup::kGraphics);
    // The pair is the 132nd character after 131 x's at 14 dots; it fills the line, which sends the
    // column back to 0 and sets the flag.
    full.feed("\\<" + std::string(131, 'x') + "\\\\");
    EXPECT_EQ(full.line.column, 0);
    EXPECT_EQ(full.stream.line_wrapped, 1);
    // This pair is placed at column 0 of the new line, so the column becomes 1 and the flag is
    // cleared.
    full.feed("\\\\");
    EXPECT_EQ(full.line.column, 1);
    EXPECT_EQ(full.stream.line_wrapped, 0);
}

TEST(Commands, DigitAndRawCommandsSetTheirStateInBothModes) {
    for (bool graphics : {false, true}) {
        StreamFixture t(graphics ? Setup::kGraphics : Setup::kDirect);
        for (char d = '0'; d <= '9'; ++d) {
            // Called without feeding text, so the checks see just what the handler left behind.
            // One fixture serves all ten digits, as each overwrites slot 0.
            do_backslash_command(t.interpreter, static_cast<u8>(d));
            EXPECT_EQ(t.stream.font_digits[0], d);
            EXPECT_EQ(t.stream.font_digit_pending, 1);
        }
        do_backslash_command(t.interpreter, '[');
        EXPECT_EQ(t.stream.raw_mode, 1);
        // A digit by itself opens no font file; it is only noted as pending.
        EXPECT_TRUE(t.fake.files.opened.empty());
        EXPECT_EQ(t.printed(), "");
    }
}

TEST(Commands, InvalidCommandIsReportedAndChangesNothing) {
    // The literal is split after the bell because the E of ERROR is a hex digit and would join the
    // escape.
    const std::string head = "\r\n\x07"s + "ERROR - Invalid backslash command: ";
    // Space lies just below the command table, '}' and '~' above it; '{' and '#' are inside it but
    // have no command.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\\ ", "'\\ '\r\n"},
        {"\\}", "'\\}'\r\n"},
        {"\\~", "'\\~'\r\n"},
        {"\\{", "'\\{'\r\n"},
        {"\\#", "'\\#'\r\n"},
        {"\\\x01", "'\\\x01'\r\n"},
        {"\\\x1b", "'\\\x1b'\r\n"},
        {"\\\xe9", "'\\\xe9'\r\n"},
        // The character fills a slot of a NUL-terminated text: a NUL ends it.
        {"\\"s + '\0', "'\\"},
    };
    for (bool graphics : {false, true}) {
        for (const auto& [text, tail] : cases) {
            StreamFixture t(graphics ? Setup::kGraphics : Setup::kDirect);
            t.feed(text);
            EXPECT_EQ(t.fake.console.text, head + tail) << text;
            EXPECT_EQ(t.printed(), "") << text;
            EXPECT_EQ(t.line.column, 0) << text;
            EXPECT_EQ(fields(t.style), fields(StyleState{})) << text;
            // The faulty command is used up as well, with no backslash left pending for the next
            // character.
            EXPECT_EQ(t.stream.pending_backslash, 0) << text;
        }
    }
}

}  // namespace
}  // namespace vls
