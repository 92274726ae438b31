#include "escpview/charset_pages.h"

#include <gtest/gtest.h>

namespace vls::escpview {
namespace {

bool same(const CharGlyph& a, const CharGlyph& b) {
    return a.rows == b.rows && a.prop_width == b.prop_width;
}

bool has_ink(const CharGlyph& g) {
    for (auto r : g.rows)
        if (r) return true;
    return false;
}

// Set on the panel to another code page, the printer draws that code page's
// letters in the upper half; the lower half and the box characters that the
// code pages share are code page 437's.
TEST(CharsetPages, TheUpperHalfIsTheCodePagesOwn) {
    const CodePage& p852 = *find_code_page(852);
    const CodePage& p866 = *find_code_page(866);
    EXPECT_TRUE(same(page_glyph(kCp437, 0x88), kCharset[0x88]));
    EXPECT_FALSE(same(page_glyph(p852, 0x88), kCharset[0x88]));  // ł, not ê
    EXPECT_TRUE(same(page_glyph(p852, 0x84), kCharset[0x84]));   // ä in both
    EXPECT_TRUE(same(page_glyph(p852, 0xC5), kCharset[0xC5]));   // the same cross
    EXPECT_TRUE(same(page_glyph(p866, 'A'), kCharset['A']));
    for (const CodePage& page : kCodePages)
        for (int c = 0x80; c < 0xFF; ++c)
            if (page.unicode[static_cast<std::size_t>(c)] > 0x20 &&
                page.unicode[static_cast<std::size_t>(c)] != 0xAD) {
                EXPECT_TRUE(has_ink(page_glyph(page, static_cast<std::uint8_t>(c))))
                    << page.number << " " << c;
            }
}

}  // namespace
}  // namespace vls::escpview
