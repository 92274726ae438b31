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

const StyleChange kNone = [](StyleState&) {};

// The same text with its command letters in lower case.
std::string lower_letters(std::string s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '\\') {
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
            StreamRun t(graphics);
            t.feed(text);
            StyleState want;
            c.change(want);
            EXPECT_EQ(t.printed(), c.sent) << text;
            EXPECT_EQ(fields(t.run.style), fields(want)) << text;
            EXPECT_EQ(t.fake.console, "") << text;
            EXPECT_EQ(t.run.line.column, 0) << text;
        }
    }
}

TEST(DirectCommands, SendTheirCodesAndChangeTheirFlags) {
    check(false, {
                     {"\\B",
                      "\x1b"
                      "E",
                      [](StyleState& s) { s.bold = 1; }},
                     {"\\B\\B",
                      "\x1b"
                      "E\x1b"
                      "F",
                      kNone},
                     {"\\U", "\x1b-\x01", [](StyleState& s) { s.underline = 1; }},
                     {"\\U\\U", "\x1b-\x01\x1b-\x00"s, kNone},
                     {"\\W", "\x1bW\x01", [](StyleState& s) { s.double_width = 1; }},
                     {"\\W\\W", "\x1bW\x01\x1bW\x00"s, kNone},
                     {"\\I", "", [](StyleState& s) { s.italic = 1; }},
                     {"\\H\\H\\H", "", [](StyleState& s) { s.half_height = 1; }},
                     {"\\C",
                      "\x1b"
                      "F\x1b-\x00\x1bW\x00\x1bT"s,
                      kNone},
                     {"\\B\\U\\W\\I\\H\\V\\P\\C",
                      "\x1b"
                      "E\x1b-\x01\x1bW\x01\x1bS\x01\x12\x1bp\x01\x1b"
                      "F\x1b-\x00\x1bW\x00\x1bT"s,
                      [](StyleState& s) { s.proportional = 1; }},
                     {"\\V", "\x1bS\x01", [](StyleState& s) { s.vertical_shift = 10; }},
                     {"\\^", "\x1bS\x00"s, [](StyleState& s) { s.vertical_shift = -12; }},
                     {"\\V\\N", "\x1bS\x01\x1bT", kNone},
                     // Pitch: the printer's own, StyleState untouched.
                     {"\\>", "\x12\x1bP", kNone},
                     {"\\|", "\x12\x1bM", kNone},
                     {"\\<", "\x0f", kNone},
                     {"\\P\\>\\<", "\x12\x1bp\x01\x1bp\x00\x12\x1bP\x1bp\x00\x0f"s,
                      [](StyleState& s) { s.proportional = 1; }},
                     {"\\P\\|", "\x12\x1bp\x01\x1bp\x00\x12\x1bM"s,
                      [](StyleState& s) { s.proportional = 1; }},
                     // Line spacing: the printer's own.
                     {"\\E",
                      "\x1b"
                      "0",
                      kNone},
                     {"\\S",
                      "\x1b"
                      "3\x24",
                      kNone},
                     {"\\!\\@\\$\\%\\&\\*\\=",
                      "\x1br\x00\x1br\x01\x1br\x02\x1br\x03\x1br\x04\x1br\x05\x1br\x06"s, kNone},
                     {"\\\\", "\\", kNone},
                     {"\\]\\-\\F\\Q\\L", "", kNone},
                 });
}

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
              {"\\!\\@\\$\\%\\&\\*\\=",
               "\x1br\x00\x1br\x01\x1br\x02\x1br\x03\x1br\x04\x1br\x05\x1br\x06"s, kNone},
              {"\\]\\-", "", kNone},
          });
}

TEST(Commands, QualityInBothModes) {
    for (bool graphics : {false, true}) {
        for (auto [text, quality] : std::vector<std::pair<std::string, u8>>{
                 {"\\F", 1}, {"\\l", 3}, {"\\L\\q", 2}, {"\\f\\L", 3}}) {
            StreamRun t(graphics);
            t.feed(text);
            EXPECT_EQ(t.run.options.quality, quality) << text;
            EXPECT_EQ(t.printed(), "") << text;
        }
    }
}

TEST(Commands, ColourGoesOutAtOnceAheadOfTheLine) {
    StreamRun t(true);
    t.feed("ab\\!cd");
    EXPECT_EQ(t.printed(), "\x1br\x00"s);
    EXPECT_EQ(t.run.line.column, 4);
}

TEST(Commands, BackslashPairIsAPrintedCharacterInGraphicsMode) {
    StreamRun t(true);
    t.feed("a\\\\");
    EXPECT_EQ(t.run.line.column, 2);
    EXPECT_EQ(t.printed(), "");

    // It counts for the full-line check, and clears line_wrapped.
    StreamRun full(true);
    full.feed("\\<" + std::string(131, 'x') + "\\\\");
    EXPECT_EQ(full.run.line.column, 0);
    EXPECT_EQ(full.run.stream.line_wrapped, 1);
    full.feed("\\\\");
    EXPECT_EQ(full.run.line.column, 1);
    EXPECT_EQ(full.run.stream.line_wrapped, 0);
}

TEST(Commands, DigitAndRawCommandsSetTheirStateInBothModes) {
    for (bool graphics : {false, true}) {
        StreamRun t(graphics);
        for (char d = '0'; d <= '9'; ++d) {
            do_backslash_command(t.run, static_cast<u8>(d));
            EXPECT_EQ(t.run.stream.font_digits[0], d);
            EXPECT_EQ(t.run.stream.font_digit_pending, 1);
        }
        do_backslash_command(t.run, '[');
        EXPECT_EQ(t.run.stream.raw_mode, 1);
        EXPECT_TRUE(t.fake.opened.empty());
        EXPECT_EQ(t.printed(), "");
    }
}

TEST(Commands, InvalidCommandIsReportedAndChangesNothing) {
    const std::string head = "\r\n\x07"s + "ERROR - Invalid backslash command: ";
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
            StreamRun t(graphics);
            t.feed(text);
            EXPECT_EQ(t.fake.console, head + tail) << text;
            EXPECT_EQ(t.printed(), "") << text;
            EXPECT_EQ(t.run.line.column, 0) << text;
            EXPECT_EQ(fields(t.run.style), fields(StyleState{})) << text;
            EXPECT_EQ(t.run.stream.pending_backslash, 0) << text;
        }
    }
}

}  // namespace
}  // namespace vls
