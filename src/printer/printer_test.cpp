/*
 * Prints one line, "Hello" ended by CR LF, and expects exactly one page.
 */
#include "printer/printer.h"

#include <gtest/gtest.h>

#include "printer/test_support.h"

namespace vls::printer {
namespace {

TEST(Printer, Smoke) {
    auto pages = print(text("Hello") + bytes({13, 10}));
    ASSERT_EQ(pages.size(), 1u);
}

}  // namespace
}  // namespace vls::printer
