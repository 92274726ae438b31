#include "cups/page_counter.h"

#include <gtest/gtest.h>

#include <string>

namespace vls::cups {
namespace {

using namespace std::string_literals;

// A page as the 8-pin drivers write it: graphics whose data holds form
// feeds and escapes, then the page's end.
std::string page() {
    return "\x1b@\x1bP\x1bl\0\r\x1bQT\x1bJ\xff"s + "\x1b*\x03\x04\x00\f\x1b@\f"s +
           "\x1bK\x02\x00\f\f"s + "\x1bJ\x0c\r\n"s + "\f\x1b@"s;
}

TEST(PageCounter, CountsFormFeedsOutsideCommands) {
    PageCounter counter(100);
    std::string stream = page() + page() + page();
    // Byte by byte: a command may be split between reads.
    for (char c : stream) ASSERT_EQ(counter.feed(std::string_view(&c, 1)), 1u);
    EXPECT_EQ(counter.pages(), 3u);
    EXPECT_FALSE(counter.over());
}

TEST(PageCounter, StopsWhereThePageAfterTheLimitBegins) {
    PageCounter counter(2);
    std::string two = page() + page();
    std::string stream = two + page();
    EXPECT_EQ(counter.feed(stream), two.size());
    EXPECT_TRUE(counter.over());
    EXPECT_EQ(counter.pages(), 2u);

    PageCounter exact(2);
    EXPECT_EQ(exact.feed(two), two.size());
    EXPECT_FALSE(exact.over());
}

}  // namespace
}  // namespace vls::cups
