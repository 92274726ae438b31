#include "base/code_page.h"

#include <gtest/gtest.h>

#include <set>

namespace vls {
namespace {

TEST(CodePage, EachSetHoldsItsOwnLetters) {
    struct Case {
        int page, code;
        char32_t u;
    } cases[] = {
        {437, 0xE1, 0x00DF}, {850, 0xD5, 0x20AC}, {850, 0x9B, 0x00F8}, {852, 0x88, 0x0142},
        {852, 0xA5, 0x0105}, {852, 0xC5, 0x253C}, {857, 0x8D, 0x0131}, {857, 0x98, 0x0130},
        {857, 0xD5, 0},      {866, 0x80, 0x0410}, {866, 0xF1, 0x0451}, {866, 0xFC, 0x2116},
        {737, 0x97, 0x03A9}, {737, 0xAA, 0x03C2}, {737, 0xE9, 0x03CE}, {737, 0x41, 'A'},
    };
    for (const Case& c : cases) {
        const CodePage* p = find_code_page(c.page);
        ASSERT_NE(p, nullptr) << c.page;
        EXPECT_EQ(code_page_to_unicode(*p, static_cast<u8>(c.code)), c.u)
            << c.page << " " << c.code;
    }
    EXPECT_EQ(find_code_page(1252), nullptr);
    EXPECT_EQ(&kCp437, find_code_page(437));
}

TEST(CodePage, LowHalfIsCodePage437sAndNoCharacterTwice) {
    for (const CodePage& p : kCodePages) {
        std::set<char32_t> seen;
        for (int c = 0; c < 256; ++c) {
            if (c < 128) {
                EXPECT_EQ(p.unicode[c], kCp437Unicode[c]) << p.number << " " << c;
            }
            // The graphic forms of control codes may come again higher up
            // (the section sign at 15h and F5h of 850).
            if (c >= 32 && p.unicode[c] != 0) {
                EXPECT_TRUE(seen.insert(p.unicode[c]).second) << p.number << " " << c;
            }
        }
        // The blank and the no-break space are the blanks of every set.
        EXPECT_EQ(p.unicode[0xFF], 0x00A0u) << p.number;
    }
}

}  // namespace
}  // namespace vls
