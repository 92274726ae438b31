/*
 * Checks the wrapping 16-bit helpers at the edges of their range: 300 * 300 is 90000, and 90000 -
 * 65536 leaves 24464.
 */
#include "base/int16.h"

#include <gtest/gtest.h>

namespace vls {
namespace {

TEST(Int16, WrapsAroundLikeARegister) {
    struct Case {
        i16 got, want;
    } cases[] = {
        {add16(32767, 1), -32768},   {sub16(-32768, 1), 32767}, {mul16(300, 300), 24464},
        {mul16(24, 2000), -17536},   {div16(-7, 2), -3},        {mod16(-7, 2), -1},
        {div16(-32768, -1), -32768}, {wrap16(0x1FFFF), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace vls
