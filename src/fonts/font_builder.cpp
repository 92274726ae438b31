/*
 * Turns a set of glyphs into the bytes of a font file. Each of the 256 codes is encoded into a
 * record, equal records are stored once, and the code's table entry is pointed at its record.
 * size() and build() run the same layout, so they agree on the length; only build() applies the
 * size limit and scrambles the result.
 */
#include "fonts/font_builder.h"

#include <map>

#include "fonts/font_format.h"
#include "fonts/font_state.h"

namespace vls {

namespace {

bool encode(const Glyph& g, std::vector<u8>& out, std::string* error, int code) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "glyph " + std::to_string(code) + ": " + why;
        return false;
    };
    if (g.width < 1 || g.width > 32) return fail("width must be 1 to 32");
    if (g.strips.empty()) return fail("no strips");
    // The width has five bits, so 32 is stored as 0, which decode_glyph_table reads back as 32.
    out.push_back(static_cast<u8>((g.width & 0x1F) | (g.gap ? 0x20 : 0)));
    for (std::size_t k = 0; k < g.strips.size(); ++k) {
        const GlyphStrip& s = g.strips[k];
        if (s.row_offset < -15 || s.row_offset > 15) return fail("row offset beyond 15");
        if (static_cast<int>(s.columns.size()) != g.width) return fail("strip width differs");
        // Sign and magnitude, not two's complement: -3 becomes 0x13, and 0x93 when another strip
        // follows.
        u8 header = static_cast<u8>(s.row_offset < 0 ? (0x10 | -s.row_offset) : s.row_offset);
        if (k + 1 < g.strips.size()) header |= 0x80;
        out.push_back(header);
        out.insert(out.end(), s.columns.begin(), s.columns.end());
    }
    return true;
}

// Lays out the whole file, without the size limit and the scrambling.
bool lay_out(const std::array<std::optional<Glyph>, 256>& glyphs, u8 fallback_code,
             std::vector<u8>& file, std::string* error) {
    file.assign(kGlyphRecordsOffset, 0);
    std::copy(kFontId.begin(), kFontId.end(), file.begin());
    Glyph empty{1, false, {GlyphStrip{0, {0}}}};
    const Glyph& fallback = glyphs[fallback_code] ? *glyphs[fallback_code] : empty;
    std::map<std::vector<u8>, u16> offsets;  // record bytes -> offset
    std::vector<u8> record;
    for (int c = 0; c < 256; ++c) {
        const Glyph& g = glyphs[c] ? *glyphs[c] : fallback;
        record.clear();
        if (!encode(g, record, error, c)) return false;
        // The cast wraps beyond 65,535, but a layout that long is over kFontFileMax and build()
        // refuses it.
        auto [it, added] = offsets.try_emplace(record, static_cast<u16>(file.size()));
        if (added) file.insert(file.end(), record.begin(), record.end());
        u16 offset = it->second;
        u8 code = static_cast<u8>(c);
        // For 'A' with its record at 549 the bias is -1550, so the entry is 2099, stored as 0x33,
        // 0x08.
        u16 entry = glyph_entry_for_offset(code, offset);
        std::size_t at = kGlyphTableOffset + 2 * static_cast<std::size_t>(glyph_entry_number(code));
        file[at] = static_cast<u8>(entry & 0xFF);
        file[at + 1] = static_cast<u8>(entry >> 8);
    }
    return true;
}

}  // namespace

std::size_t record_size(const Glyph& glyph) {
    std::size_t n = 1;
    for (const GlyphStrip& s : glyph.strips) n += 1 + s.columns.size();
    return n;
}

std::size_t FontBuilder::size() const {
    std::vector<u8> file;
    return lay_out(glyphs_, fallback_, file, nullptr) ? file.size() : 0;
}

std::vector<u8> FontBuilder::build(std::string* error) const {
    std::vector<u8> file;
    if (!lay_out(glyphs_, fallback_, file, error)) return {};
    if (file.size() > kFontFileMax) {
        if (error)
            *error = "font needs " + std::to_string(file.size()) + " bytes, more than the " +
                     std::to_string(kFontFileMax) + " a font file may have";
        return {};
    }
    // Must follow the whole layout: table entries are filled in while records are added, and the
    // chain needs their final values.
    scramble(file.data(), file.size());
    return file;
}

std::vector<u8> make_test_font(int width, bool gap, u8 pattern) {
    FontBuilder b;
    Glyph g{width, gap, {GlyphStrip{0, std::vector<u8>(width, pattern)}}};
    for (int c = 33; c < 256; ++c) b.set(static_cast<u8>(c), g);
    for (int c : {3, 4, 5, 6, 21}) b.set(static_cast<u8>(c), g);
    b.set(' ', Glyph{width, gap, {GlyphStrip{0, std::vector<u8>(width, 0)}}});
    // Codes 0 to 2, 7 to 20 and 22 to 31 have no glyph here and so share the record of '?'.
    b.set_fallback_code('?');
    return b.build();
}

}  // namespace vls
