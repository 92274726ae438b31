#include "base/text.h"

#include <gtest/gtest.h>

namespace vls {
namespace {

TEST(TextRef, OutsideTheArrayReadsNulAndDropsWrites) {
    std::array<u8, 4> a{0, 'a', 'b', 0};
    TextRef t(a);
    EXPECT_EQ(t[1], 'a');
    EXPECT_EQ(t[4], 0);
    EXPECT_EQ(t[-1], 0);
    t[7] = 'x';
    EXPECT_EQ(t[7], 0);
    EXPECT_EQ(a, (std::array<u8, 4>{0, 'a', 'b', 0}));
}

}  // namespace
}  // namespace vls
