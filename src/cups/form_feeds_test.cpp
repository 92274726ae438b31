#include "cups/form_feeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vls::cups {
namespace {

// A page of the drivers: reset, feeds, a graphics row whose data holds
// form feed bytes, then the page's form feed; twice on 297 mm forms.
TEST(FormFeeds, EachPageEndsOnItsExactTopOfForm) {
    const std::string page = std::string("\x1b@\x1bJ\x64\x1b*\x03\x03\x00\x0c\x0c\x0c\r\f", 15);
    PaperLength a4{};
    ASSERT_TRUE(parse_length("297mm", kShortestForm, kLongestForm, a4));
    FormFeeds forms(a4);
    std::string out;
    forms.feed(page, out);
    EXPECT_EQ(forms.position(), 2526);
    forms.feed(page.substr(0, 7), out);  // a write may end anywhere
    forms.feed(page.substr(7), out);
    EXPECT_EQ(forms.position(), 5051) << "the second top rounded from 2 x 297 mm";
    // The first page: 100 rows fed by the page, 2426 by the device: nine
    // steps of 255 and one of 131, then CR.
    std::string first = page.substr(0, 14);
    for (int i = 0; i < 9; ++i) first += "\x1bJ\xff";
    first += "\x1bJ\x83\r";
    EXPECT_EQ(out.substr(0, first.size()), first);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), 6)
        << "the form feeds inside the graphics data stay, those of the pages go";
}

}  // namespace
}  // namespace vls::cups
