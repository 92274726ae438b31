#include "escpview/printer.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "base/paper_units.h"
#include "escpview/charset.h"
#include "escpview/test_support.h"

namespace vls::escpview {
namespace {

constexpr int kEsc = 0x1B;
const Bytes kCrLf = bytes({0x0D, 0x0A});
// One cyan dot on the top pin at the head: shows where the head stood.
const Bytes kMark = bytes({kEsc, 'r', 2}) + graphics('K', bytes({0x80}));

using Dots = std::set<std::pair<int, int>>;  // (x [1/720 in], y [1/216 in])

Dots dots_of(const DotPage& page) {
    Dots d;
    for (int y : inked_rows(page))
        for (int x : inked_columns(page, y)) d.insert({x, y});
    return d;
}

Dots shifted(const Dots& d, int dx, int dy) {
    Dots out;
    for (auto [x, y] : d) out.insert({x + dx, y + dy});
    return out;
}

// The columns of the dots on row `y` of the only page.
std::vector<int> columns_on_row(const Bytes& input, int y, PrinterOptions options = {}) {
    auto pages = print(input, options);
    if (pages.size() != 1) return {-1};
    return inked_columns(pages[0].dots, y);
}

TEST(Printer, StackedBandsInterleaveWithoutGapOrOverlap) {
    // Three ESC Z bands 24/216 inch apart make one even column of dots.
    const Bytes band = bytes({0x0D}) + graphics('Z', bytes({0xFF})) + bytes({0x0A});
    auto pages = print(bytes({kEsc, '3', 24}) + repeat(band, 3));
    ASSERT_EQ(pages.size(), 1u);
    std::vector<int> expected;
    for (int y = 0; y < 72; y += 3) expected.push_back(y);
    EXPECT_EQ(inked_rows(pages[0].dots), expected);
    EXPECT_EQ(inked_columns(pages[0].dots, 69), std::vector<int>{kLineStart});
}

TEST(Printer, VerticalMovesAddUpExactly) {
    struct Case {
        const char* name;
        Bytes setup, step;
        int count, row;
    };
    const Case cases[] = {
        {"216 x ESC 3 1 LF is one inch", bytes({kEsc, '3', 1}), bytes({0x0A}), 216, 216},
        {"216 x ESC J 1", {}, bytes({kEsc, 'J', 1}), 216, 216},
        {"72 x ESC A 1 LF", bytes({kEsc, 'A', 1}), bytes({0x0A}), 72, 216},
        {"8 x ESC 0 LF", bytes({kEsc, '0'}), bytes({0x0A}), 8, 216},
        {"6 x LF at reset", {}, bytes({0x0A}), 6, 216},
        {"ESC 2 after ESC 3", bytes({kEsc, '3', 5, kEsc, '2'}), bytes({0x0A}), 6, 216},
        {"3 x ESC 1 LF (7/72)", bytes({kEsc, '1'}), bytes({0x0A}), 3, 63},
        {"ESC J 255 x 2", {}, bytes({kEsc, 'J', 255}), 2, 510},
        {"ESC @ restores 1/6", bytes({kEsc, '3', 10, kEsc, '@'}), bytes({0x0A}), 1, 36},
        {"VT moves one line", {}, bytes({0x0B}), 2, 72},
    };
    for (const Case& c : cases) {
        auto pages = print(c.setup + repeat(c.step, c.count) + kMark);
        ASSERT_EQ(pages.size(), 1u) << c.name;
        EXPECT_EQ(inked_rows(pages[0].dots), std::vector<int>{c.row}) << c.name;
    }
}

TEST(Printer, GraphicsColumnWidths) {
    struct Case {
        int cmd, m, step;  // step [1/720 in]
    };
    const Case cases[] = {{'K', -1, 12}, {'L', -1, 6}, {'Y', -1, 6}, {'Z', -1, 3},
                          {'*', 0, 12},  {'*', 1, 6},  {'*', 2, 6},  {'*', 3, 3},
                          {'*', 4, 9},   {'*', 5, 10}, {'*', 6, 8},  {'*', 7, 5}};
    for (const Case& c : cases) {
        // Two dots two columns apart, then a mark where the head ended.
        const Bytes input = graphics(c.cmd, bytes({0x80, 0x00, 0x80}), c.m) + kMark;
        const std::vector<int> expected = {kLineStart, kLineStart + 2 * c.step,
                                           kLineStart + 3 * c.step};
        EXPECT_EQ(columns_on_row(input, 0), expected) << char(c.cmd) << " " << c.m;
    }
}

TEST(Printer, AdjacentDotRule) {
    struct Case {
        const char* name;
        Bytes input;
        bool ideal;
        std::vector<int> columns;  // indices of the columns printed on the top pin
        int step;
    };
    const Bytes four = bytes({0x80, 0x80, 0x80, 0x80});
    const Bytes gaps = bytes({0x80, 0x80, 0x00, 0x80, 0x80, 0x80});
    const Case cases[] = {
        {"ESC Z drops every second of a run", graphics('Z', four), false, {0, 2}, 3},
        {"ESC Y too", graphics('Y', four), false, {0, 2}, 6},
        {"ESC * 3", graphics('*', four, 3), false, {0, 2}, 3},
        {"ESC * 2", graphics('*', four, 2), false, {0, 2}, 6},
        {"a dropped dot frees the next", graphics('Z', gaps), false, {0, 3, 5}, 3},
        {"ESC L prints all", graphics('L', four), false, {0, 1, 2, 3}, 6},
        {"ESC K prints all", graphics('K', four), false, {0, 1, 2, 3}, 12},
        {"ESC * 1 prints all", graphics('*', four, 1), false, {0, 1, 2, 3}, 6},
        {"ideal prints all", graphics('Z', four), true, {0, 1, 2, 3}, 3},
        {"a new command starts afresh",
         graphics('Z', bytes({0x80})) + graphics('Z', bytes({0x80})),
         false,
         {0, 1},
         3},
        {"ESC ? Z 1 makes ESC Z 120 dpi",
         bytes({kEsc, '?', 'Z', 1}) + graphics('Z', four),
         false,
         {0, 1, 2, 3},
         6},
    };
    for (const Case& c : cases) {
        PrinterOptions options;
        options.ideal = c.ideal;
        std::vector<int> expected;
        for (int i : c.columns) expected.push_back(kLineStart + i * c.step);
        EXPECT_EQ(columns_on_row(c.input, 0, options), expected) << c.name;
    }
    // Each pin keeps its own timing.
    auto pages = print(graphics('Z', bytes({0x80, 0x40})));
    EXPECT_EQ(inked_columns(pages[0].dots, 0), std::vector<int>{kLineStart});
    EXPECT_EQ(inked_columns(pages[0].dots, 3), std::vector<int>{kLineStart + 3});
}

TEST(Printer, GraphicsStopAtTheRightMargin) {
    PrinterOptions ideal;
    ideal.ideal = true;
    // ESC Q 10: the line ends 1 inch on; 300 columns at 240 dpi would reach further.
    auto cols = columns_on_row(bytes({kEsc, 'Q', 10}) + graphics('Z', Bytes(300, 0x80)), 0, ideal);
    ASSERT_EQ(cols.size(), 240u);
    EXPECT_EQ(cols.back(), kLineStart + 239 * 3);
}

// Where the head stands after `setup` and `chars` [1/720 in from the line
// start], shown by the mark.
int head_after(const Bytes& setup, const Bytes& chars) {
    auto pages = print(setup + chars + kMark);
    if (pages.size() != 1) return -1;
    const DotPage& p = pages[0].dots;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (p.dot(x, y, kCyan)) return x - kLineStart;
    return -1;
}

TEST(Printer, CharacterPitches) {
    const Bytes four = text("    ");
    struct Case {
        const char* name;
        Bytes setup;
        int advance;  // [1/720 in] a character
    };
    const Case cases[] = {
        {"10 cpi", {}, 72},
        {"12 cpi", bytes({kEsc, 'M'}), 60},
        {"condensed", bytes({0x0F}), 42},
        {"condensed 12 cpi", bytes({kEsc, 'M', 0x0F}), 36},
        {"DC2 ends condensed", bytes({0x0F, 0x12}), 72},
        {"ESC P after ESC M", bytes({kEsc, 'M', kEsc, 'P'}), 72},
        {"double width", bytes({kEsc, 'W', 1}), 144},
        {"ESC W 0", bytes({kEsc, 'W', 1, kEsc, 'W', 0}), 72},
        {"SO", bytes({0x0E}), 144},
        {"DC4 ends SO", bytes({0x0E, 0x14}), 72},
        {"SO ends with the line", bytes({0x0E, 'x', 0x0A, 0x0D}), 72},
        {"master select elite + wide", bytes({kEsc, '!', 0x21}), 120},
        {"ESC SP 2 adds 2/120 inch", bytes({kEsc, ' ', 2}), 84},
        {"proportional blank", bytes({kEsc, 'p', 1}), 3 * kCharset[' '].prop_width},
    };
    for (const Case& c : cases) EXPECT_EQ(head_after(c.setup, four), 4 * c.advance) << c.name;

    const Bytes prop = bytes({kEsc, 'p', 1});
    EXPECT_EQ(head_after(prop, text("i")), 3 * kCharset['i'].prop_width);
    EXPECT_LT(head_after(prop, text("i")), head_after(prop, text("W")));
    EXPECT_LE(head_after(prop, text("W")), 3 * 26);
}

TEST(Printer, HeadMovements) {
    struct Case {
        const char* name;
        Bytes input;
        int head;  // [1/720 in from the line start]
    };
    const Case cases[] = {
        {"BS", text("AB") + bytes({0x08}), 72},
        {"BS stops at the margin", text("A") + bytes({0x08, 0x08}), 0},
        {"HT every 8 characters", text("A") + bytes({0x09}), 8 * 72},
        {"HT twice", text("A") + bytes({0x09, 0x09}), 16 * 72},
        {"ESC D stops", bytes({kEsc, 'D', 3, 10, 0}) + text("A") + bytes({0x09, 0x09}), 10 * 72},
        {"CR to the left margin", bytes({kEsc, 'l', 10}) + text("ABC") + bytes({0x0D}), 720},
        {"LF to the left margin", bytes({kEsc, 'l', 5}) + text("ABC") + bytes({0x0A}), 360},
        {"margin in 12 cpi columns", bytes({kEsc, 'M', kEsc, 'l', 12, 0x0D}), 720},
        // A margin starts the line afresh at the left margin.
        {"a smaller left margin moves the head back",
         bytes({kEsc, '@', kEsc, 'l', 10}) + text("A") + kCrLf + bytes({kEsc, 'l', 0}), 0},
        {"a left margin mid-line", text("AB") + bytes({kEsc, 'l', 5}), 360},
        {"a right margin mid-line", text("AB") + bytes({kEsc, 'Q', 40}), 0},
        // The blanks a caller sends before graphics to skip a margin.
        {"blanks before graphics", text("   "), 3 * 72},
        {"ESC $ absolute [1/60]", text("AB") + bytes({kEsc, '$', 30, 0}), 360},
        {"ESC \\ relative [1/120]", text("AB") + bytes({kEsc, '\\', 0xFA, 0xFF}), 144 - 36},
    };
    for (const Case& c : cases) EXPECT_EQ(head_after(c.input, {}), c.head) << c.name;
}

TEST(Printer, TextWrapsAtTheRightMargin) {
    Diagnostics d;
    auto pages = print(bytes({kEsc, 'l', 2, kEsc, 'Q', 10}) + Bytes(9, 'I'), {}, &d);
    ASSERT_EQ(pages.size(), 1u);
    const Dots dots = dots_of(pages[0].dots);
    int min_x_line2 = 1 << 30, max_x_line1 = 0;
    for (auto [x, y] : dots) {
        if (y >= 36) min_x_line2 = std::min(min_x_line2, x);
        if (y < 36) max_x_line1 = std::max(max_x_line1, x);
    }
    // Eight characters fit between columns 2 and 10; the ninth starts line 2.
    EXPECT_LT(max_x_line1, kLineStart + 10 * 72);
    EXPECT_GE(min_x_line2, kLineStart + 2 * 72);
    EXPECT_LT(min_x_line2, kLineStart + 3 * 72);
    EXPECT_EQ(d.count, 0);
}

TEST(Printer, RefusedSettingsAreCountedAndChangeNothing) {
    struct Case {
        const char* name;
        Bytes input;
        int head;
    };
    const Case cases[] = {
        {"right margin before the left", bytes({kEsc, 'l', 10, kEsc, 'Q', 5, 0x0D}), 720},
        {"left margin past the right", bytes({kEsc, 'Q', 5, kEsc, 'l', 10, 0x0D}), 0},
        {"no such colour", bytes({kEsc, 'r', 9}), 0},
        {"form length 0 inches", bytes({kEsc, 'C', 0, 0}), 0},
        {"form length 23 inches", bytes({kEsc, 'C', 0, 23}), 0},
        {"form length 128 lines", bytes({kEsc, '3', 1, kEsc, 'C', 128}), 0},
        {"127 lines longer than 22 inches", bytes({kEsc, '3', 40, kEsc, 'C', 127}), 0},
        {"reverse feed", bytes({kEsc, 'j', 10}), 0},
        {"bad switch value", bytes({kEsc, 'W', 7}) + text("A"), 72},
        {"unknown control code", bytes({0x1C}) + text("A"), 72},
    };
    for (const Case& c : cases) {
        Diagnostics d;
        print(c.input, {}, &d);
        EXPECT_EQ(d.count, 1) << c.name;
        EXPECT_EQ(head_after(c.input, {}), c.head) << c.name;
    }
}

TEST(Printer, TextAttributes) {
    const Dots plain = dots_of(print(text("H"))[0].dots);
    ASSERT_FALSE(plain.empty());
    const auto with = [](const Bytes& setup) { return dots_of(print(setup + text("H"))[0].dots); };

    // Emphasized: each dot again 1/120 inch on; double strike: 1/216 lower.
    Dots expect = plain;
    expect.merge(shifted(plain, 6, 0));
    EXPECT_EQ(with(bytes({kEsc, 'E'})), expect);
    EXPECT_EQ(with(bytes({kEsc, 'E', kEsc, 'F'})), plain);
    expect = plain;
    expect.merge(shifted(plain, 0, 1));
    EXPECT_EQ(with(bytes({kEsc, 'G'})), expect);

    // Underline: the whole cell on the row below the baseline.
    Dots underlined = with(bytes({kEsc, '-', 1}));
    Dots line;
    for (int x = 0; x < 72; x += 3) line.insert({kLineStart + x, kGlyphBaseline + 3});
    Dots rest;
    for (auto d : underlined)
        if (!line.count(d)) rest.insert(d);
    EXPECT_EQ(rest, plain);
    EXPECT_EQ(underlined.size(), plain.size() + line.size());

    // Scripts: the upper or lower two thirds of the cell.
    for (auto [shift, lo, hi] : {std::tuple{0, 0, 15}, std::tuple{1, 8, 23}}) {
        const Dots s = with(bytes({kEsc, 'S', shift}));
        ASSERT_FALSE(s.empty());
        int top = 99, bottom = -1;
        for (auto [x, y] : s) top = std::min(top, y), bottom = std::max(bottom, y);
        EXPECT_GE(top, lo) << shift;
        EXPECT_LE(bottom, hi) << shift;
        EXPECT_EQ(with(bytes({kEsc, 'S', shift, kEsc, 'T'})), plain);
    }

    // Italic leans right: the top row moves, the baseline row does not.
    const Dots italic = with(bytes({kEsc, '4'}));
    auto row_min = [](const Dots& d, int y) {
        int m = 1 << 30;
        for (auto [x, yy] : d)
            if (yy == y) m = std::min(m, x);
        return m;
    };
    int top_row = 99;
    for (auto [x, y] : plain) top_row = std::min(top_row, y);
    EXPECT_GT(row_min(italic, top_row), row_min(plain, top_row) + 6);
    EXPECT_EQ(row_min(italic, kGlyphBaseline - 1), row_min(plain, kGlyphBaseline - 1));

    // Double width spreads the same rows over twice the width.
    const Dots wide = with(bytes({kEsc, 'W', 1}));
    int w_plain = 0, w_wide = 0;
    for (auto [x, y] : plain) w_plain = std::max(w_plain, x - kLineStart);
    for (auto [x, y] : wide) w_wide = std::max(w_wide, x - kLineStart);
    EXPECT_EQ(w_wide, 2 * w_plain);
}

TEST(Printer, RibbonColours) {
    auto pages = print(bytes({kEsc, 'r', 1}) + text("A") + bytes({kEsc, 'r', '4'}) + text("A") +
                       bytes({kEsc, 'r', 0}) + text("A"));
    ASSERT_EQ(pages.size(), 1u);
    const DotPage& p = pages[0].dots;
    EXPECT_TRUE(p.has_plane(kMagenta));
    EXPECT_TRUE(p.has_plane(kYellow));
    EXPECT_TRUE(p.has_plane(kBlack));
    EXPECT_FALSE(p.has_plane(kCyan));
    // Each character in its own colour: the second A is yellow only.
    int yellow_min = 1 << 30;
    for (int y = 0; y < 24; ++y)
        for (int x = kLineStart; x < kLineStart + 3 * 72; ++x)
            if (p.dot(x, y, kYellow)) {
                yellow_min = std::min(yellow_min, x);
                EXPECT_FALSE(p.dot(x, y, kMagenta));
            }
    EXPECT_GE(yellow_min, kLineStart + 72);
}

TEST(Printer, PagesAndFormFeeds) {
    struct Case {
        const char* name;
        Bytes input;
        std::vector<int> lengths;  // of the pages sent
        std::vector<bool> blank;
    };
    const Bytes line = text("X") + kCrLf;
    const Case cases[] = {
        {"66 lines fill one form", repeat(line, 66), {2376}, {false}},
        {"the 67th starts a page", repeat(line, 67), {2376, 2376}, {false, false}},
        {"FF between pages", text("A") + bytes({0x0C}) + text("B"), {2376, 2376}, {false, false}},
        {"no empty page after the last FF", text("A") + bytes({0x0C}), {2376}, {false}},
        {"a blank page between two FFs",
         text("A") + bytes({0x0C, 0x0C}) + text("B"),
         {2376, 2376, 2376},
         {false, true, false}},
        {"no page for blank paper at the end",
         text("A") + repeat(bytes({0x0A}), 200),
         {2376},
         {false}},
        // A form fed out is a sheet, blank or not; only the form begun after
        // the last FF is not shown when nothing is on it.
        {"HELLO FF FF", text("HELLO") + bytes({0x0C, 0x0C}), {2376, 2376}, {false, true}},
        {"form feeds alone", bytes({0x0C, 0x0A, 0x0C}), {2376, 2376}, {true, true}},
        {"nothing printed, no page", repeat(bytes({0x0A}), 100), {}, {}},
        {"blank forms fed by LF before an FF",
         text("A") + repeat(bytes({kEsc, 'J', 216}), 12) + bytes({0x0C}),
         {2376, 2376},
         {false, true}},
        {"ESC C in lines", bytes({kEsc, 'C', 22}) + repeat(line, 23), {792, 792}, {false, false}},
        {"ESC C in inches",
         bytes({kEsc, 'C', 0, 3}) + text("A") + bytes({0x0C}) + text("B"),
         {648, 648},
         {false, false}},
        {"ESC C 127: the most lines", bytes({kEsc, 'C', 127}) + text("A"), {4572}, {false}},
        {"ESC @ restores the form",
         bytes({kEsc, 'C', 0, 3, kEsc, '@'}) + text("A"),
         {2376},
         {false}},
    };
    for (const Case& c : cases) {
        auto pages = print(c.input);
        ASSERT_EQ(pages.size(), c.lengths.size()) << c.name;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].length, c.lengths[i]) << c.name << " page " << i + 1;
            EXPECT_EQ(pages[i].dots.empty(), c.blank[i]) << c.name << " page " << i + 1;
        }
    }
}

TEST(Printer, SheetTopMayLieOffTheFirstPosition) {
    struct Case {
        const char* name;
        int top;
        Bytes input;
        std::vector<std::vector<int>> rows;  // inked rows of each sheet
    };
    const Bytes down10 = bytes({kEsc, 'J', 10});
    const Bytes ff = bytes({0x0C});
    const Case cases[] = {
        {"default", 0, down10 + kMark, {{10}}},
        {"sheet below the first position", 6, down10 + kMark, {{4}}},
        {"sheet above the first position", -6, down10 + kMark, {{16}}},
        // The printer's top of form stays where the head began: 6 rows above
        // the end of sheet 1, or 6 rows into sheet 2.
        {"FF with the sheet below", 6, down10 + kMark + ff + kMark, {{4, 2370}}},
        {"FF with the sheet above", -6, down10 + kMark + ff + kMark, {{16}, {6}}},
        {"HELLO FF FF with the sheet below", 6, kMark + down10 + kMark + ff + ff, {{4}, {}}},
        {"dots above the first sheet are off the paper", 6, kMark, {}},
    };
    for (const Case& c : cases) {
        PrinterOptions options;
        options.top = c.top;
        auto pages = print(c.input, options);
        ASSERT_EQ(pages.size(), c.rows.size()) << c.name;
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(inked_rows(pages[i].dots, pages[i].length), c.rows[i])
                << c.name << " sheet " << i + 1;
    }
}

// Sheets of an exact length are cut at their rounded places: 1,000 sheets
// of 297 mm, each ended by a form feed, are 2525 or 2526 rows long and add
// up to 1,000 x 297 mm within half a row; an ESC C in the stream still wins.
TEST(Printer, ExactFormLengthsDoNotDrift) {
    PrinterOptions options;
    options.exact_form_length = 297 * kFinePerMm;
    options.paper.form_length = 2526;
    struct Lengths : PageSink {
        void page(const DotPage&, int, int length) override { lengths.push_back(length); }
        std::vector<int> lengths;
    } sink;
    VirtualPrinter printer(sink, options);
    const Bytes input = repeat(text("x") + bytes({0x0C}), 1000);
    printer.feed(input.data(), input.size());
    printer.finish();
    ASSERT_EQ(sink.lengths.size(), 1000u);
    long total = 0;
    for (int length : sink.lengths) {
        EXPECT_TRUE(length == 2525 || length == 2526) << length;
        total += length;
    }
    EXPECT_EQ(total, 2525669);
    auto told = print(bytes({kEsc, 'C', 0, 3}) + text("A") + bytes({0x0C}) + text("B"), options);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].length, 648);
}

TEST(Printer, PageLimitStopsSendingButNotReading) {
    PrinterOptions options;
    options.max_pages = 3;
    KeepPages sink;
    VirtualPrinter printer(sink, options);
    const Bytes input = repeat(text("x") + bytes({0x0C}), 2000) + text("y");
    printer.feed(input.data(), input.size());
    printer.finish();
    EXPECT_EQ(sink.pages.size(), 3u);
    EXPECT_TRUE(printer.paper().over_limit());
}

TEST(Printer, DotsCrossingTheFormBoundaryContinueOnTheNextPage) {
    // The head stands 6/216 inch above the end of the form: two pins print
    // on this page, six on the next.
    const Bytes input =
        repeat(bytes({kEsc, 'J', 255}), 9) + bytes({kEsc, 'J', 75}) + graphics('K', bytes({0xFF}));
    auto pages = print(input);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(inked_rows(pages[0].dots, pages[0].length), (std::vector<int>{2370, 2373}));
    EXPECT_EQ(inked_rows(pages[1].dots), (std::vector<int>{0, 3, 6, 9, 12, 15}));
    // The next page's text begins where the head stands.
    auto after = print(input + bytes({0x0D}) + kMark);
    EXPECT_EQ(inked_rows(after[1].dots).front(), 0);
}

TEST(Printer, AnyInputStaysWithinBounds) {
    // Random bytes, with long graphics and huge feeds among them: the
    // printer must neither crash nor keep more than the page it prints.
    std::uint32_t seed = 12345;
    Bytes input(1 << 20);
    for (auto& b : input) {
        seed = seed * 1664525u + 1013904223u;
        b = std::uint8_t(seed >> 24);
    }
    for (std::size_t i = 0; i + 4 < input.size(); i += 4099) {
        input[i] = kEsc;
        input[i + 1] = "ZK*J"[i % 4];
    }
    KeepPages sink;
    VirtualPrinter printer(sink);
    printer.feed(input.data(), input.size());
    printer.finish();
    EXPECT_GT(printer.diagnostics().count, 0);
    for (const auto& page : sink.pages) EXPECT_GT(page.length, 0);
}

}  // namespace
}  // namespace vls::escpview

namespace vls::escpview {
namespace {

TEST(Printer, NotesTheCharactersItPrintsForTheTextLayer) {
    auto pages = print(text("Hi") + bytes({kEsc, 'S', 1}) + text("2") + kCrLf + bytes({0x0C}) +
                       bytes({kEsc, 'T', kEsc, 'W', 1}) + text("W"));
    ASSERT_EQ(pages.size(), 2u);
    const auto& t = pages[0].dots.text();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].code, 'H');
    EXPECT_EQ(t[0].x, kLineStart);
    EXPECT_EQ(t[1].x, kLineStart + 72);
    EXPECT_EQ(t[1].width, 72);
    EXPECT_EQ(t[2].y, 8);  // the subscript's cell: the lower two thirds
    EXPECT_EQ(t[2].height, 16);
    const auto& next = pages[1].dots.text();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].width, 144);
    EXPECT_EQ(next[0].y, 0);

    // A character whose cell runs over the end of the sheet is text of the
    // next page, where its dots mostly are.
    PrinterOptions below;
    below.top = 6;
    auto over = print(text("A") + bytes({0x0C}) + text("B"), below);
    ASSERT_EQ(over.size(), 2u);
    ASSERT_EQ(over[0].dots.text().size(), 2u);  // "B" is still in the list
    ASSERT_EQ(over[1].dots.text().size(), 1u);
    EXPECT_EQ(over[1].dots.text()[0].code, 'B');
    EXPECT_EQ(over[1].dots.text()[0].y, -6);

    // Overprinting the same line again and again keeps a bounded list.
    auto many = print(repeat(text(std::string(80, 'x')) + bytes({0x0D}), 1000));
    EXPECT_EQ(many[0].dots.text().size(), DotPage::kMaxText);
}

}  // namespace
}  // namespace vls::escpview

namespace vls::escpview {
namespace {

// ESC R n: the twelve codes of an international set print that country's
// letters, drawn as those letters of the built-in set (or its extra glyphs)
// and noted as them in the text layer; ESC @ and ESC R 0 go back to USA.
TEST(Printer, InternationalCharacterSets) {
    const std::string codes = "#$@[\\]^`{|}~";
    struct Case {
        int set;
        std::vector<int> want;  // code page 437, or -1 - i for extra glyph i
    };
    const Case cases[] = {
        {0, {'#', '$', '@', '[', '\\', ']', '^', '`', '{', '|', '}', '~'}},
        {2, {'#', '$', 0x15, 0x8E, 0x99, 0x9A, '^', '`', 0x84, 0x94, 0x81, 0xE1}},
        {3, {0x9C, '$', '@', '[', '\\', ']', '^', '`', '{', '|', '}', '~'}},
        {9, {'#', -1, 0x90, 0x92, -3, 0x8F, 0x9A, 0x82, 0x91, -4, 0x86, 0x81}},
        {1, {'#', '$', 0x85, 0xF8, 0x87, 0x15, '^', '`', 0x82, 0x97, 0x8A, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const auto pages = print(bytes({kEsc, 'R', c.set}) + text(codes + "A"));
        ASSERT_EQ(pages.size(), 1u);
        const auto& marks = pages[0].dots.text();
        ASSERT_EQ(marks.size(), codes.size() + 1);
        for (std::size_t i = 0; i < codes.size(); ++i) {
            SCOPED_TRACE(i);
            const int w = c.want[i];
            const CharGlyph& g =
                w >= 0 ? kCharset[std::size_t(w)] : kNationalGlyphs[std::size_t(-1 - w)];
            // The glyph's dots in the cell of character i.
            Dots want;
            for (int r = 0; r < kGlyphRows; ++r)
                for (int col = 0; col < kGlyphCols; ++col)
                    if (glyph_dot(g, col, r)) want.insert({col * kXPer240, r});
            Dots got;
            const int x0 = marks[i].x;
            for (auto [x, y] : dots_of(pages[0].dots))
                if (x >= x0 && x < x0 + marks[i].width) got.insert({x - x0, y - marks[i].y});
            EXPECT_EQ(got, want);
            // Noted as national letters where code pages differ: the upper
            // half, and extra glyph i as code i + 1.
            EXPECT_EQ(marks[i].code, w >= 0 ? w : -w);
            EXPECT_EQ(marks[i].national, w < 0 || w >= 0x80);
        }
        EXPECT_EQ(marks.back().code, 'A');  // other codes are unchanged
    }
    // Back to USA, and a set this printer lacks refused.
    for (const Bytes& back : {bytes({kEsc, '@'}), bytes({kEsc, 'R', 0}), bytes({kEsc, 'R', 13})}) {
        const auto pages = print(bytes({kEsc, 'R', 2}) + back + text("["));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].dots.text()[0].code, back.size() == 3 && back[2] == 13 ? 0x8E : '[');
    }
}

}  // namespace
}  // namespace vls::escpview

namespace vls::escpview {
namespace {

// ESC l, ESC Q and ESC @ clear the printer's line buffer: what the line held
// is not printed; a line ended by CR (or moved off by a feed) was printed.
TEST(Printer, ClearingTheLineBufferDropsTheLineBeforeIt) {
    auto page_of = [](const Bytes& input) {
        auto pages = print(input);
        EXPECT_EQ(pages.size(), 1u);
        std::string text;
        for (const TextMark& t : pages[0].dots.text()) text += char(t.code);
        return std::make_pair(dots_of(pages[0].dots), text);
    };
    const auto zz = page_of(text("ZZ") + kCrLf);
    const auto yz = page_of(text("YYYY\r") + text("ZZ") + kCrLf);
    struct Case {
        const char* name;
        Bytes input;
        std::pair<Dots, std::string> want;
    };
    const Case cases[] = {
        {"ESC l", text("YYYY") + bytes({kEsc, 'l', 0}) + text("ZZ") + kCrLf, zz},
        {"ESC Q", text("YYYY") + bytes({kEsc, 'Q', 80}) + text("ZZ") + kCrLf, zz},
        {"graphics",
         graphics('K', bytes({0xFF, 0xFF})) + bytes({kEsc, 'l', 0}) + text("ZZ") + kCrLf, zz},
        {"after CR", text("YYYY\r") + bytes({kEsc, 'l', 0}) + text("ZZ") + kCrLf, yz},
        {"refused", text("YYYY\r") + bytes({kEsc, 'l', 200}) + text("ZZ") + kCrLf, yz},
        {"ESC @", text("YYYY") + bytes({kEsc, '@'}) + text("ZZ") + kCrLf, zz},
        {"ESC @ after CR", text("YYYY\r") + bytes({kEsc, '@'}) + text("ZZ") + kCrLf, yz},
        // and initialising cancels the margin the dropped data stood in
        {"ESC @ in a margin",
         bytes({kEsc, 'l', 10}) + text("YYYY") + bytes({kEsc, '@'}) + text("ZZ") + kCrLf, zz},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = page_of(c.input);
        EXPECT_EQ(got.second, c.want.second);
        EXPECT_TRUE(got.first == c.want.first);
    }
}

}  // namespace
}  // namespace vls::escpview
