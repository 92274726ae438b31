#include "formatter/dispatch.h"

#include <gtest/gtest.h>

#include "fonts/font_loader.h"
#include "formatter/dot_commands.h"
#include "formatter/formatter_fixture.h"
#include "formatter/text_utils.h"

namespace vls {
namespace {

TEST(Dispatch, ActivationLine) {
    struct Case {
        const char* line;
        bool activates;
    };
    const Case cases[] = {
        {".EN\n", true},   {".en\n", true},   {". \t eN\n", true}, {".ENABLE\n", true},
        {" .EN\n", false}, {".E N\n", false}, {".ET\n", false},    {"EN\n", false},
    };
    for (const Case& c : cases) {
        FormatterFixture f(Setup::kDirect);
        f.lines(c.line);
        EXPECT_EQ(f.formatter.active, c.activates) << c.line;
        // Before activation every line, dot lines included, prints as it stands.
        EXPECT_EQ(f.fake.printer.text(), c.activates ? "" : c.line) << c.line;
    }
}

TEST(Dispatch, ActivationGivesStartValuesOnce) {
    FormatterFixture f(Setup::kDirect);
    f.style.double_width = 1;
    f.style.bold = 1;
    f.style.underline = 1;
    f.lines(".EN\n");
    const FormatterState& s = f.formatter;
    EXPECT_EQ(s.justify, 1);
    EXPECT_EQ(s.right_margin, 80);
    EXPECT_EQ(s.hf_width, 78);
    EXPECT_EQ(s.page_length, 66);
    EXPECT_EQ(s.even_body_end, 66);
    EXPECT_EQ(s.odd_body_end, 66);
    EXPECT_EQ(s.line_spacing, 1);
    EXPECT_EQ(s.next_page_number, 1);
    EXPECT_EQ(s.hf_head, (std::array<i16, 4>{kHfNone, kHfNone, kHfNone, kHfNone}));
    EXPECT_EQ(f.style.double_width, 0);
    EXPECT_EQ(f.style.bold, 1);
    EXPECT_EQ(f.style.underline, 1);
    EXPECT_TRUE(f.fake.printer.bytes.empty());

    // A second ".EN" is an ordinary, invalid dot command.
    f.lines(".LM 5\n.EN\n");
    EXPECT_EQ(f.fake.console.text, "\r\n\aERROR - Invalid dot formatting command: 'EN'\r\n");
    EXPECT_EQ(f.formatter.left_margin, 5);
}

TEST(Dispatch, TextAndDotLinesOnceActive) {
    FormatterFixture f;
    // ".LM" does not flush: the waiting word gets the new margin.
    EXPECT_EQ(f.print("word\n.LM 4\n"), "    word\n" + std::string(65, '\n'));
    EXPECT_EQ(f.formatter.left_margin, 4);
}

TEST(Dispatch, FontFailureSilencesTheRestOfTheLine) {
    FormatterFixture f;
    f.options.graphics_mode = true;
    f.fake.files.content["FONT1"] = test_font_file();
    ASSERT_TRUE(load_font(f.font, f.services.fonts, '1', ' '));
    f.lines(".PL 2\n.OF foot\n.NW\n");
    auto line = text_of("ab\\5c\n");  // FONT5 is missing
    EXPECT_FALSE(dispatch_line(f.formatting, line));
    EXPECT_FALSE(f.stream.line_ok);
    // The line, its page end and footer went unprinted; the count went on.
    EXPECT_TRUE(f.fake.printer.bytes.empty());
    EXPECT_EQ(f.formatter.page_line, 2);
    EXPECT_EQ(f.formatter.page_number, 1);
}

TEST(RunBackslashCommand, PassesOneCommandOrReportsIt) {
    FormatterFixture f;
    auto line = text_of(".!!  \\Bold\n");
    f.stream.line_ok = true;
    run_backslash_command(f.formatting, line, 4);
    // Only the backslash and B reach the interpreter: bold on, and no "old".
    EXPECT_EQ(f.fake.printer.text(),
              "\x1b"
              "E");
    EXPECT_EQ(f.style.bold, 1);
    EXPECT_EQ(f.fake.console.text, "");

    FormatterFixture g;
    g.lines(".!! Bold\n");
    EXPECT_EQ(g.fake.console.text, "\a\r\nERROR - Invalid command following '.!!': 'Bo'\r\n");
    EXPECT_TRUE(g.fake.printer.bytes.empty());
    // Nothing behind the command: the LF stands in the quotes and the NUL
    // behind it ends the message there.
    FormatterFixture h;
    h.lines(".!!\n");
    EXPECT_EQ(h.fake.console.text, "\a\r\nERROR - Invalid command following '.!!': '\n");
}

TEST(TextUtils, SmallRoutines) {
    auto t = text_of(" \t.x\n");
    EXPECT_EQ(text_length(t), 5);
    EXPECT_EQ(skip_blanks(t, 1), 3);
    EXPECT_EQ(skip_blanks(t, 3), 3);
    EXPECT_TRUE(starts_with(".", t, 3));
    EXPECT_FALSE(starts_with(".y", t, 3));
    EXPECT_TRUE(starts_with("", t, 1));
    EXPECT_TRUE(starts_with("x\n", t, 4));
    EXPECT_FALSE(starts_with("\n?", t, 5));  // the NUL does not match
    EXPECT_EQ(to_upper('a'), 'A');
    EXPECT_EQ(to_upper('{'), '{');
    EXPECT_EQ(to_upper('Z'), 'Z');
    EXPECT_TRUE(is_digit('0') && is_digit('9'));
    EXPECT_FALSE(is_digit('/') || is_digit(':'));
    EXPECT_EQ(min_of(3, -2), -2);
    EXPECT_EQ(max_of(3, -2), 3);
}

}  // namespace
}  // namespace vls
