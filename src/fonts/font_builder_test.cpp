#include "fonts/font_builder.h"

#include <gtest/gtest.h>

#include "fonts/font_format.h"
#include "fonts/font_state.h"

namespace vls {
namespace {

TEST(FontBuilder, WritesTableEntriesThatLeadToTheGlyphAfterUnscrambling) {
    FontBuilder b;
    b.set('A', Glyph{2, true, {GlyphStrip{-3, {0x81, 0x42}}, GlyphStrip{2, {1, 2}}}});
    std::vector<u8> file = b.build();
    ASSERT_FALSE(file.empty());
    unscramble(file.data(), file.size());
    std::size_t at = kGlyphTableOffset + 2 * glyph_entry_number('A');
    u16 entry = static_cast<u16>(file[at] | file[at + 1] << 8);
    u16 offset = static_cast<u16>(entry + glyph_bias('A'));
    ASSERT_LE(offset + 7u, file.size());
    EXPECT_EQ(file[offset], 0x22);      // width 2, gap flag
    EXPECT_EQ(file[offset + 1], 0x93);  // more strips, up, 3
    EXPECT_EQ(file[offset + 4], 0x02);  // last strip, down 2
}

TEST(FontBuilder, RefusesAFontThatDoesNotFit) {
    FontBuilder b;
    for (int c = 0; c < 256; ++c)
        b.set(static_cast<u8>(c), Glyph{32, false, {GlyphStrip{0, std::vector<u8>(32, 1)},
                                                    GlyphStrip{1, std::vector<u8>(32, 1)}}});
    std::string error;
    EXPECT_TRUE(b.build(&error).empty());
    EXPECT_NE(error.find("14037"), std::string::npos);
}

}  // namespace
}  // namespace vls
