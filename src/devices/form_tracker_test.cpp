/*
 * Feeds byte strings to a FormTracker and checks where it says the paper stands. Each string goes
 * in byte by byte and again as two blocks, which must agree because the tracker carries a
 * half-read command or unfinished graphics data from one call to the next.
 */
#include "devices/form_tracker.h"

#include <gtest/gtest.h>

#include <string>

namespace vls {
namespace {

u32 position_after(const std::string& bytes) {
    FormTracker f;
    for (char c : bytes) f.feed(static_cast<u8>(c));
    return f.position();
}

TEST(FormTracker, FollowsTheFeedsAtTheLineSpacingSet) {
    struct Case {
        const char* what;
        std::string bytes;
        // In 1/216 inch and wrapped at 2376: 67 lines of 36 are 2412, which leaves 36, and 88
        // lines of 27 come to exactly 0.
        u32 position;
    } cases[] = {
        {"nothing", "", 0},
        {"text without a feed", "abc\r", 0},
        {"a line at 1/6 inch", "abc\n", 36},
        {"ESC 3 n",
         "\x1b"
         "3\x18\n\n",
         48},
        {"ESC 0 and ESC 2",
         "\x1b"
         "0\n\x1b"
         "2\n",
         27 + 36},
        {"ESC A n in 1/72",
         "\x1b"
         "A\x04\n",
         12},
        {"ESC J", "\x1bJ\x10\x1bJ\x05", 21},
        {"a form feed", "a\n\n\x0c", 0},
        {"a line after it", "\x0c\n", 36},
        {"66 lines make a form", std::string(66, '\n'), 0},
        {"67 lines", std::string(67, '\n'), 36},
        {"88 lines at 1/8 inch",
         "\x1b"
         "0" +
             std::string(88, '\n'),
         0},
        // Graphics data and arguments are no feeds, whatever their bytes.
        {"graphics data", std::string("\x1bZ\x03\x00\n\x0c\n", 7), 0},
        {"graphics data then a line", std::string("\x1bY\x01\x00\x0a\n", 6), 36},
        {"an argument byte of 10",
         "\x1b"
         "3\x0a\x1b-\x0a\n",
         10},
        {"other commands",
         "\x1b"
         "E\x1bW\x01\x1bp\x01\x12\x1bM\x0f\x1br\x02\n",
         36},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(position_after(c.bytes), c.position) << c.what;
        // Fed as blocks cut anywhere, the bytes give the same position.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            // A new tracker for each cut, including an empty block at either end. Cutting the
            // first graphics row after 5 bytes leaves 2 data bytes to skip, and the second block
            // must pass over its FF and LF.
            FormTracker f;
            const u8* b = reinterpret_cast<const u8*>(c.bytes.data());
            f.feed(b, cut);
            f.feed(b + cut, c.bytes.size() - cut);
            EXPECT_EQ(f.position(), c.position) << c.what << ", cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace vls
