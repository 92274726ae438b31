#include "formatter/headers.h"

#include <gtest/gtest.h>

#include "base/messages.h"
#include "formatter/formatter_fixture.h"

namespace vls {
namespace {

// The laid-out line for a stored text, as build_hf_line leaves hf_line.
std::string layout(FormatterFixture& f, const std::string& text) {
    auto t = text_of(text);
    auto& out = f.formatter.hf_line;
    for (int p = 1; p <= 254; ++p) out[p] = ' ';
    build_hf_line(f.formatting, t, out);
    return string_of(out);
}

TEST(Headers, ThreePartLayout) {
    FormatterFixture f;
    std::string line = layout(f, " Page &&...Title...Right\n");
    EXPECT_EQ(line.size(), 81u);  // LF at 81, NUL at 82
    EXPECT_EQ(line.substr(0, 7), "Page &&");
    EXPECT_EQ(line.substr(35, 5), "Title");  // positions 36 to 40
    EXPECT_EQ(line.substr(75, 6), "Right\n");
    EXPECT_EQ(line.find_first_not_of(' ', 7), 35u);
    EXPECT_EQ(line.find_first_not_of(' ', 40), 75u);

    struct Case {
        i16 width;  // the ".SW" setting
        const char* text;
        std::string line;
    };
    const Case cases[] = {
        // No separator: whole from position 1, leading blank included, cut to the width.
        {80, " Chapter\n", " Chapter\n"},
        {10, " abcdefghijklmn\n", " abcdefghi\n"},
        // The left part loses its leading blanks, the right part keeps them.
        {20, "  Left...  Right\n", "Left" + std::string(9, ' ') + "  Right\n"},
        // An empty right part leaves blanks up to the width.
        {20, "...Mid...\n", std::string(6, ' ') + "Mid" + std::string(11, ' ') + "\n"},
        // Backslash sequences take positions but no columns.
        {20, "\\BL\\B...R\\U\n", "\\BL\\B" + std::string(14, ' ') + "R\\U\n"},
        // A double-width right part takes two columns per character.
        {20, "...\\Wab\\W\n", std::string(16, ' ') + "\\Wab\\W\n"},
    };
    for (const Case& c : cases) {
        f.formatter.hf_width = static_cast<i16>(c.width - 2);
        EXPECT_EQ(layout(f, c.text), c.line) << c.text;
    }
}

// Parts that would fall outside positions 1-254 are moved inside: no byte is
// written outside hf_line, the line ends with LF and NUL, and no character of
// the right part is lost.
TEST(Headers, OversizedPartsStayInsideTheLine) {
    std::string wide_middle = std::string(100, 'm');
    std::string long_right = std::string(120, 'r');
    std::string coded_right = "x";
    for (int k = 0; k < 110; ++k) coded_right += "\\B";
    struct Case {
        std::string text;
        std::string must_hold;
    };
    const Case cases[] = {
        {"L..." + wide_middle + "...R\n", "R\n"},
        {"L..." + long_right + "\n", long_right + "\n"},
        {"L...M..." + coded_right + "\n", coded_right + "\n"},
        {"..." + std::string(246, 'z') + "\n", std::string(246, 'z') + "\n"},
    };
    for (const Case& c : cases) {
        FormatterFixture f;
        f.formatter.fill_line.fill(0xA5);  // the bytes in front of hf_line
        f.formatter.hf_line[0] = 0xA5;
        std::string line = layout(f, c.text);
        EXPECT_LE(line.size(), 253u) << c.text;
        EXPECT_EQ(line.back(), '\n') << c.text;
        EXPECT_EQ(line.substr(line.size() - c.must_hold.size()), c.must_hold) << c.text;
        EXPECT_EQ(f.formatter.hf_line[0], 0xA5) << c.text;
        EXPECT_TRUE(std::all_of(f.formatter.fill_line.begin(), f.formatter.fill_line.end(),
                                [](u8 b) { return b == 0xA5; }));
    }
    FormatterFixture f;
    EXPECT_EQ(layout(f, "..." + wide_middle + "\n").substr(0, 100), wide_middle);
}

TEST(Headers, PartWidth) {
    struct Case {
        const char* text;
        i16 width;
    };
    const Case cases[] = {
        {"abc\n", 3},     {"a\\\\b\n", 3}, {"\\Wab\\Wc\n", 5}, {"\\12ab\n", 2},   {"\\1ab\n", 2},
        {"ab...cd\n", 2}, {"&&\n", 2},     {"ab\\\n", 2},      {"\\W\\\\x\n", 4},
    };
    for (const Case& c : cases) {
        auto t = text_of(c.text);
        EXPECT_EQ(hf_part_width(t, 1), c.width) << c.text;
    }
}

TEST(Headers, PageNumbers) {
    struct Case {
        i16 page;
        const char* printed;
    };
    const Case cases[] = {
        {7, "Page  7 end\n"},
        {12, "Page 12 end\n"},
        {123, "Page 123 end\n"},
        {0, "Page  0 end\n"},
    };
    for (const Case& c : cases) {
        FormatterFixture f;
        f.stream.line_ok = true;
        f.formatter.page_number = c.page;
        auto out = text_of("Page && end\n");
        print_hf_line(f.formatting, out);
        EXPECT_EQ(f.fake.printer.text(), c.printed) << c.page;
    }
    std::array<u8, 8> digits{};
    EXPECT_EQ(format_number(8888, digits, 1), 5);
    EXPECT_EQ(string_of(digits), "8888");
    EXPECT_EQ(format_number(0, digits, 1), 2);
    EXPECT_EQ(string_of(digits), "0");
    // A page number that has wrapped past 32767 keeps its sign.
    EXPECT_EQ(format_number(-32768, digits, 1), 7);
    EXPECT_EQ(string_of(digits), "-32768");
}

TEST(Headers, StoreRoomRule) {
    FormatterFixture f;
    // Each line stores 100 text bytes (through the LF) and takes 103.
    std::string hundred = ".EH" + std::string(99, 'h') + "\n";
    for (int k = 0; k < 9; ++k) f.lines(hundred);
    EXPECT_EQ(f.fake.console.text, "");
    EXPECT_EQ(f.formatter.hf_free, 927);
    f.lines(hundred);  // 123 > 73 free bytes
    EXPECT_EQ(f.fake.console.text, message(kMsgHeaderFooterFull));
    EXPECT_EQ(f.formatter.hf_count[kEvenHeader], 9);
    // 51 bytes need 74, one more than is free.
    f.fake.console.text.clear();
    f.lines(".EF" + std::string(50, 'f') + "\n");
    EXPECT_EQ(f.fake.console.text, message(kMsgHeaderFooterFull));
    EXPECT_EQ(f.formatter.hf_count[kEvenFooter], 0);
    EXPECT_EQ(f.formatter.hf_free, 927);
    // 50 bytes need exactly the 73 that are free; then 20 stay free for good.
    f.fake.console.text.clear();
    f.lines(".EF" + std::string(49, 'f') + "\n");
    EXPECT_EQ(f.fake.console.text, "");
    EXPECT_EQ(f.formatter.hf_free, 980);
    EXPECT_EQ(f.formatter.even_body_end, 65);
    f.lines(".OF\n");
    EXPECT_EQ(f.fake.console.text, message(kMsgHeaderFooterFull));
    EXPECT_EQ(f.formatter.hf_count[kOddFooter], 0);
    EXPECT_EQ(f.formatter.odd_body_end, 66);
}

TEST(Headers, KindsKeepTheirOrderAcrossInterleavedRecords) {
    FormatterFixture f;
    f.lines(".EH one\n.OH odd\n.eh two\n.EF foot\n.EH three\n");
    f.stream.line_ok = true;
    print_hf_kind(f.formatting, kEvenHeader);
    EXPECT_EQ(f.out(), " one\n two\n three\n");
    EXPECT_EQ(f.formatter.hf_count, (std::array<i16, 4>{3, 1, 1, 0}));
    // The page length grows to hold all stored lines and a body line.
    f.lines(".PL 1\n");
    EXPECT_EQ(f.formatter.page_length, 6);
}

TEST(Headers, AttributesSavedAndRestored) {
    FormatterFixture f;
    f.lines(".EH head\n");
    f.stream.line_ok = true;
    f.style.bold = 1;
    f.style.underline = 1;
    f.style.italic = 1;
    f.style.vertical_shift = 10;
    print_hf_kind(f.formatting, kEvenHeader);
    EXPECT_EQ(f.out(), " head\n");
    EXPECT_EQ(f.style.bold, 1);
    EXPECT_EQ(f.style.underline, 1);
    EXPECT_EQ(f.style.italic, 1);
    EXPECT_EQ(f.style.half_height, 0);
    EXPECT_EQ(f.style.double_width, 0);
    // Plain print before the header ("\\c"), and after it plain print again
    // and the toggles of what was on: "\\b" (ESC E), "\\i" (no code), "\\u".
    const std::string plain(
        "\x1b"
        "F\x1b-\0\x1bW\0\x1bT",
        10);
    EXPECT_EQ(f.fake.printer.text(), plain + " head\n" + plain +
                                         "\x1b"
                                         "E" +
                                         std::string("\x1b-\x01"));

    // An empty kind sends nothing at all.
    FormatterFixture g;
    g.stream.line_ok = true;
    print_hf_kind(g.formatting, kOddFooter);
    EXPECT_TRUE(g.fake.printer.bytes.empty());
}

}  // namespace
}  // namespace vls
