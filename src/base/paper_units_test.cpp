/*
 * Checks the parsing of paper lengths and page lists, and the arithmetic of form tops. Lengths go
 * through parse_length and are compared after rounding to 1/216 inch, or in fine units where
 * exactness matters. form_top and form_at are checked against each other on forms of 297 mm, and
 * parsed page lists are queried with contains and before.
 */
#include "base/paper_units.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vls {
namespace {

TEST(PaperUnits, LengthsHaveAUnitAndRoundToTheNearestStep) {
    struct Case {
        const char* text;
        bool ok;
        // A half step rounds up: 0.9375 in is 202.5 steps and gives 203.
        std::int64_t steps;  // [1/216 in], rounded
    } cases[] = {
        {"12in", true, 2592},    {"297mm", true, 2526}, {"0.5in", true, 108},
        {"36pt", true, 108},     {"1.5in", true, 324},  {"0.9375in", true, 203},
        {"14cm", true, 1191},    {".5in", true, 108},   {"11.in", true, 2376},
        {"22in", true, 4752},    {"0in", true, 0},      {"12", false, 0},
        {"0", true, 0},          {"00", false, 0},      {"in", false, 0},
        {".in", false, 0},       {"12 in", false, 0},   {"-1in", false, 0},
        {"1.23456in", false, 0}, {"1,5in", false, 0},   {"23in", false, 0},
        {"12IN", false, 0},      {"1e1in", false, 0},   {"9999999in", false, 0},
        {"", false, 0},          {"2in2in", false, 0},
    };
    for (const Case& c : cases) {
        PaperLength v{-7};
        EXPECT_EQ(parse_length(c.text, {0}, inches(22), v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v.rounded(), c.steps) << c.text;
        else
            EXPECT_EQ(v.fine, -7) << c.text << ": a refused value leaves the target";
    }
}

TEST(PaperUnits, MillimetresAndPointsAreExact) {
    PaperLength mm{}, pt{};
    ASSERT_TRUE(parse_length("297mm", {0}, inches(22), mm));
    ASSERT_TRUE(parse_length("841.89pt", {0}, inches(22), pt));
    // Both sides are multiplied out to whole numbers, so no division can hide a remainder;
    // likewise 841.89 pt is 84189/7200 in.
    EXPECT_EQ(mm.fine * 254, 2970 * kFinePerInch) << "297 mm is 2970/254 in, exactly";
    EXPECT_EQ(pt.fine * 7200, 84189 * kFinePerInch);
}

// Each top of form is rounded from its exact place: 1,000 forms of 297 mm
// end within half a step of 297 m, and no form is longer than its share
// rounded up or shorter than rounded down.
TEST(PaperUnits, FormTopsDoNotDrift) {
    PaperLength a4{};
    ASSERT_TRUE(parse_length("297mm", {0}, inches(22), a4));
    const double exact = 297.0 / 25.4 * 216;  // 2525.67 steps
    std::int64_t top = 0;
    for (std::int64_t k = 1; k <= 1000; ++k) {
        const std::int64_t next = form_top(a4, k);
        // Adding up the rounded 2526 would put top 1000 at 2526000, about 331 steps too far;
        // rounding each top on its own mixes gaps of 2525 and 2526.
        EXPECT_TRUE(next - top == 2525 || next - top == 2526) << k;
        EXPECT_LE(std::abs(static_cast<double>(next) - exact * static_cast<double>(k)), 0.5) << k;
        top = next;
    }
    // Positions around the tops 2526, 5051 and 2525669. At 5051 the exact quotient is just under
    // 2, so form_at starts from form 1 and must step up to form 2, whose top was rounded down.
    for (std::int64_t y : {0L, 1L, 2525L, 2526L, 2527L, 5051L, 5052L, 2525669L, 2525670L}) {
        const std::int64_t k = form_at(a4, y);
        EXPECT_LE(form_top(a4, k), y) << y;
        EXPECT_GT(form_top(a4, k + 1), y) << y;
    }
}

TEST(PaperUnits, PageListsAreRangesFromOne) {
    struct Case {
        const char* text;
        bool ok;
        const char* in;          // pages in the list, among 1 to 12
        std::int64_t before_10;  // listed pages before page 10
    } cases[] = {
        {"3", true, "3", 1},
        {"2-5", true, "2345", 4},
        {"7-", true, "789abc", 3},
        {"1,4-6", true, "1456", 4},
        {"6-8,1-2,7-9,12", true, "126789c", 6},
        {"3-3", true, "3", 1},
        {"0", false, "", 0},
        {"5-2", false, "", 0},
        {"", false, "", 0},
        {"1,", false, "", 0},
        {",1", false, "", 0},
        {"-3", false, "", 0},
        {"1-2-3", false, "", 0},
        {"a", false, "", 0},
        {"1 ,2", false, "", 0},
        {"1234567890", false, "", 0},
    };
    for (const Case& c : cases) {
        PageList list;
        EXPECT_EQ(parse_page_list(c.text, list), c.ok) << c.text;
        if (!c.ok) continue;
        std::string in;
        // Pages 10 to 12 are written a, b and c, so that each page is one character.
        for (int p = 1; p <= 12; ++p)
            if (list.contains(p)) in += "0123456789abc"[p];
        EXPECT_EQ(in, c.in) << c.text;
        // For "6-8,1-2,7-9,12" the joined ranges are 1-2, 6-9 and 12: 2 + 4 pages come before page
        // 10, with 7 and 8 counted once.
        EXPECT_EQ(list.before(10), c.before_10) << c.text;
    }
    PageList many;
    std::string text = "1";
    // With the leading 1 this makes 33 ranges, one above kPageRanges.
    for (int i = 2; i <= 33; ++i) text += "," + std::to_string(2 * i);
    EXPECT_FALSE(parse_page_list(text, many)) << "more ranges than the list holds";
    EXPECT_TRUE(PageList{}.contains(123456789));
    EXPECT_EQ(PageList{}.before(10), 9);
}

}  // namespace
}  // namespace vls
