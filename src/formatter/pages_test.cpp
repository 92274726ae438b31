#include "formatter/pages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "formatter/filling.h"
#include "formatter/formatter_fixture.h"

namespace vls {
namespace {

// n unfilled body lines named L1, L2, ...
std::string body(int n, int first = 1) {
    std::string s;
    for (int k = first; k < first + n; ++k) s += "L" + std::to_string(k) + "\n";
    return s;
}

std::string blank_lines(int n) {
    return std::string(n, '\n');
}

TEST(Pages, LengthBodyEndsAndSpacing) {
    struct Case {
        const char* setup;
        std::string text;
        std::string printed;
    };
    const Case cases[] = {
        // Nothing marks the pages; the last body is filled with empty lines.
        {".PL 3\n", body(4), body(4) + blank_lines(2)},
        // A page that ends exactly with the input leaves no empty page behind.
        {".PL 3\n", body(3), body(3)},
        // The footer follows the body end; the even page 2 falls back on the odd footer.
        {".PL 3\n.OF foot\n", body(3), "L1\nL2\n foot\nL3\n\n foot\n"},
        // Line spacing never runs into the footer.
        {".PL 6\n.OF F\n.LS 2\n", body(4), "L1\n\nL2\n\nL3\n F\nL4\n\n\n\n\n F\n"},
        // Headers open each page; with only the even kind, odd pages get it too.
        {".PL 3\n.EH H\n", body(3), " H\nL1\nL2\n H\nL3\n\n"},
        // Each page takes its own kind where it has one.
        {".PL 2\n.EH even\n.OH odd\n", body(2), " odd\nL1\n even\nL2\n"},
        // Margin, indent and offsets go before body lines; headers take the offset only.
        {".PL 2\n.EH H\n.LM 2\n.OE 3\n.EE 1\n", body(2), "    H\n     L1\n  H\n   L2\n"},
        {".LM 4\n.TI -2\n", "x\ny\n", "  x\n    y\n" + blank_lines(64)},
    };
    for (const Case& c : cases) {
        FormatterFixture f;
        f.lines(c.setup);
        f.lines(".NW\n");
        EXPECT_EQ(f.print(c.text), c.printed) << c.setup;
    }
}

TEST(Pages, BreaksSkipsAndNumbers) {
    struct Case {
        std::string text;
        std::string printed;
    };
    const std::string setup = ".PL 4\n.OF &&\n.NW\n";
    const Case cases[] = {
        // ".PA" with a page open ends it; with none open it prints an empty page.
        {"a\n.PA\nb\n", "a\n\n\n  1\nb\n\n\n  2\n"},
        {".PA\nb\n", "\n\n\n  1\nb\n\n\n  2\n"},
        // ".LF" within the body; dropped just after a page has ended.
        {"a\n.LF\nb\n", "a\n\nb\n  1\n"},
        {"a\nb\nc\n.LF 3\nd\n", "a\nb\nc\n  1\nd\n\n\n  2\n"},
        {"a\n.LF 50\nb\n", "a\n\n\n  1\nb\n\n\n  2\n"},
        // ".CP": breaks when the lines asked for pass the body end (3).
        {"a\n.CP 3\nb\n", "a\n\n\n  1\nb\n\n\n  2\n"},
        {"a\n.CP 2\nb\n", "a\nb\n\n  1\n"},
        {"a\n.CP -2\nb\n", "a\nb\n\n  1\n"},  // the sign is ignored
        // ".PN" ends the open page and numbers the next.
        {"a\n.PN 7\nb\n.PN\nc\n", "a\n\n\n  1\nb\n\n\n  7\nc\n\n\n  8\n"},
        {".PN 12\na\n.PN 123\nb\n", "a\n\n\n 12\nb\n\n\n 123\n"},
        // ".PA" and ".CP" while no page is open (just after ".PN", or at the
        // start) print a page with an empty body.
        {"a\n.PN\n.PA\nb\n", "a\n\n\n  1\n\n\n\n  2\nb\n\n\n  3\n"},
        {".CP 9\nb\n", "\n\n\n  1\nb\n\n\n  2\n"},
        // Words pending after a page has ended open a page of their own when
        // ".PN" ends it; the default then counts on from that page.
        {"a\nb\nc\n.WW\nwords\n.PN\nx\n", "a\nb\nc\n  1\nwords\n\n\n  2\nx\n\n\n  3\n"},
    };
    for (const Case& c : cases) {
        FormatterFixture f;
        f.lines(setup);
        EXPECT_EQ(f.print(c.text), c.printed) << c.text;
    }
}

TEST(Pages, ConditionalBreakAtTheBodyEnd) {
    // Body end 63: on line 60, 5 more lines pass it (60 + 5 - 1 = 64); on 59 not.
    for (int before : {59, 60}) {
        FormatterFixture f;
        f.lines(".PL 66\n.EF x\n.OF x\n.EF y\n.OF y\n.EF z\n.OF z\n.NW\n");
        EXPECT_EQ(f.formatter.even_body_end, 63);
        f.lines(body(before - 1));
        f.lines(".CP 5\n");
        EXPECT_EQ(f.formatter.page_line > 63, before == 60) << before;
        std::string out = f.out();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), before == 60 ? 66 : 58) << before;
    }
}

TEST(Pages, ConditionalBreakWithPendingWordsAfterPageEnd) {
    FormatterFixture f;
    f.lines(".PL 2\nL1\n.FP\nL2\n.FP\nwords\n.CP 1\n");
    // The pending line goes on a new page, which is then ended at once.
    EXPECT_EQ(f.out(), "L1\nL2\nwords\n\n");
    EXPECT_EQ(f.formatter.page_number, 2);
}

TEST(Pages, FooterLineAddedToAnOpenPage) {
    FormatterFixture f;
    f.lines(".PL 4\n.NW\na\n.EF e\n.OF o\n");
    EXPECT_EQ(f.formatter.odd_body_end, 3);
    EXPECT_EQ(f.print("b\n"), "a\nb\n\n o\n");
}

TEST(Pages, PromptAfterEveryPage) {
    FormatterFixture f;
    f.lines(".PL 2\n.ST\n.NW\n");
    EXPECT_EQ(f.print(body(3)), body(3) + "\n");
    const std::string prompt = "\r\nPress a key to print next page Printing page...";
    EXPECT_EQ(f.fake.console.text, prompt + prompt);
    EXPECT_EQ(f.fake.console.key_waits, 2u);

    // A page that ended with the input is not followed by another prompt.
    FormatterFixture g;
    g.lines(".PL 2\n.ST\n.NW\n");
    g.print(body(2));
    EXPECT_EQ(g.fake.console.text, prompt);
}

TEST(Pages, EndOfInputWithoutFormatterDoesNothing) {
    FormatterFixture f(Setup::kDirect);
    f.lines("plain\n");
    finish_document(f.formatting);
    EXPECT_EQ(f.out(), "plain\n");
}

TEST(Pages, PadValuesServeOneLine) {
    FormatterFixture f;
    f.stream.line_ok = true;
    f.formatter.pad_quotient = 8;
    f.formatter.pad_remainder = 1;
    f.formatter.indent = 3;
    auto line = text_of("x y\n");
    emit_line(f.formatting, line);
    EXPECT_EQ(f.out(), "   x y\n");
    EXPECT_EQ(f.formatter.pad_quotient, 0);
    EXPECT_EQ(f.formatter.pad_remainder, 0);
    EXPECT_EQ(f.line.space_extra, 0);
    EXPECT_EQ(f.formatter.indent, 0);
    EXPECT_EQ(f.formatter.page_line, 2);
}

}  // namespace
}  // namespace vls
