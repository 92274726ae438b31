/*
 * Checks built fonts by reading them back. The file is unscrambled first, then a table entry plus
 * the bias of its code gives the offset of the record to compare. Other cases cover a font over
 * the size limit and codes that share a record.
 */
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
    // The record takes 7 bytes: the width byte, then two strips of a header and two columns each.
    ASSERT_LE(offset + 7u, file.size());
    EXPECT_EQ(file[offset], 0x22);      // width 2, gap flag
    EXPECT_EQ(file[offset + 1], 0x93);  // more strips, up, 3
    EXPECT_EQ(file[offset + 4], 0x02);  // last strip, down 2
}

TEST(FontBuilder, RefusesAFontThatDoesNotFit) {
    FontBuilder b;
    for (int c = 0; c < 256; ++c) {
        // The columns differ per code, or all codes would share one record; 256 records of 67
        // bytes after the first 549 bytes make 17,701.
        std::vector<u8> cols(32, static_cast<u8>(c));
        b.set(static_cast<u8>(c), Glyph{32, false, {GlyphStrip{0, cols}, GlyphStrip{1, cols}}});
    }
    std::string error;
    EXPECT_TRUE(b.build(&error).empty());
    EXPECT_NE(error.find("14037"), std::string::npos);
}

TEST(FontBuilder, CodesWithTheSameRecordShareIt) {
    FontBuilder b;
    Glyph a{2, false, {GlyphStrip{0, {1, 2}}}};
    b.set('A', a);
    b.set('B', a);
    b.set('C', Glyph{2, false, {GlyphStrip{0, {1, 3}}}});
    b.set_fallback_code('A');
    std::vector<u8> file = b.build();
    ASSERT_EQ(file.size(), b.size());
    unscramble(file.data(), file.size());
    auto offset = [&](u8 code) {
        std::size_t at = kGlyphTableOffset + 2 * glyph_entry_number(code);
        return static_cast<u16>((file[at] | file[at + 1] << 8) + glyph_bias(code));
    };
    EXPECT_EQ(offset('A'), offset('B'));
    EXPECT_EQ(offset('A'), offset(0));  // codes without a glyph take the fallback's record
    EXPECT_NE(offset('A'), offset('C'));
    // Only two records of 4 bytes each are stored, so the file has 557 bytes.
    EXPECT_EQ(file.size(), kGlyphRecordsOffset + 2 * record_size(a));
}

}  // namespace
}  // namespace vls
