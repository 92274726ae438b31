/*
 * Checks the bounds-checked view on arrays of four bytes, inside and outside; what a write outside
 * does depends on VLS_TEXT_CHECKED.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace vls {
namespace {

TEST(TextRef, ReadsAndWritesInsideTheArray) {
    std::array<u8, 4> a{0, 'a', 'b', 0};
    TextRef t(a);
    EXPECT_EQ(t[1], 'a');
    // Copies the character, not the proxy's position.
    t[3] = t[1];
    t[0] = 'z';
    EXPECT_EQ(a, (std::array<u8, 4>{'z', 'a', 'b', 'a'}));
}

TEST(TextRef, OutsideTheArrayReadsNul) {
    std::array<u8, 4> a{'x', 'a', 'b', 'y'};
    TextRef t(a);
    for (std::int32_t i : {-1, 4, 5, 1 << 30}) EXPECT_EQ(t[i], 0) << i;
    // A default view has size 0, so even index 0 is outside.
    EXPECT_EQ(TextRef()[0], 0);
}

TEST(TextRef, AWriteOutsideTheArrayIsAFault) {
    std::array<u8, 4> a{0, 'a', 'b', 0};
    TextRef t(a);
    if (VLS_TEXT_CHECKED) {
        // Sanitizer and fuzz builds stop at the faulty index.
        EXPECT_DEATH(t[4] = 'x', "write at index 4 outside a text of 4 bytes");
        EXPECT_DEATH(t[-1] = 'x', "write at index -1");
    } else {
        t[4] = 'x';
        t[-1] = 'x';
        EXPECT_EQ(t[4], 0);
    }
    // Holds in checked builds too, since EXPECT_DEATH runs its statement in another process.
    EXPECT_EQ(a, (std::array<u8, 4>{0, 'a', 'b', 0}));
}

}  // namespace
}  // namespace vls
