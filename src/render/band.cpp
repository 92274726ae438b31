#include "render/band.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "fonts/font_loader.h"

namespace vls {

namespace {

constexpr int kLastBandColumn = kBandColumns - 1;

// ORs v into band column p. Columns outside 0-1919 are never sent, so ink
// that falls there (a glyph pulled left of column 0 by centring, or reaching
// past the right end through width, bold and slant) is dropped here.
inline void or_column(u8* row, int p, u8 v) {
    if (p >= 0 && p <= kLastBandColumn) row[p] |= v;
}

// italic_spread into a row of 1920 columns.
void spread_into(u8* row, int p, u8 v) {
    if (v == 0) return;
    for (int n = 0; n < 8; ++n) or_column(row, p + n, static_cast<u8>(v & (1u << n)));
}

// The font digits load_font takes for font number f (0-31).
bool load_font_number(RenderRun& run, int f) {
    if (f < 10) return load_font(run.font, run.files, static_cast<u8>('0' + f), ' ');
    return load_font(run.font, run.files, static_cast<u8>('0' + f / 10),
                     static_cast<u8>('0' + f % 10));
}

// Number of strips of the glyph, counted up to 3 along the "more" bits.
int strips_up_to_3(const FontState& font, const GlyphView& v) {
    int strips = 1;
    while (strips < 3 && (font_byte(font, v.columns(strips - 1) - 1) & 0x80)) ++strips;
    return strips;
}

// Half height of strip k (0-2) into out: the dots of strips 0-2 at heights
// 0-23 move to 12 + height/2, packed into bits 0-3. Strips the glyph does
// not have count as blank.
void half_height_strip(const FontState& font, const GlyphView& v, int k, u8* out) {
    std::array<std::array<u8, 32>, 3> s{};
    const int strips = strips_up_to_3(font, v);
    for (int j = 0; j < strips; ++j)
        font_bytes(font, v.columns(j), s[j].data(), static_cast<std::size_t>(v.w));
    for (int i = 0; i < v.w; ++i) {
        unsigned s0 = s[0][i], s1 = s[1][i], s2 = s[2][i];
        unsigned t = k == 0 ? (s0 >> 1) | (s1 >> 1) : k == 1 ? s0 | (s2 >> 1) : s1 | s2;
        out[i] = static_cast<u8>((t & 1) | (t >> 1 & 2) | (t >> 2 & 4) | (t >> 3 & 8));
    }
}

// Puts v at band column p with the record's bold and italic.
inline void put(u8* row, u8 style, int p, u8 v) {
    auto one = [&](int q) {
        if (style & kStyleItalic) {
            spread_into(row, q, v);
        } else {
            or_column(row, q, v);
        }
    };
    one(p);
    if (style & kStyleBold) one(p + 2);
}

}  // namespace

void italic_spread_into(BandState& band, int p, u8 v) {
    spread_into(band.band_buffer.data(), p, v);
}

void italic_spread(RenderRun& run, i16 p, u8 v) {
    italic_spread_into(run.band, p, v);
}

int draw_strip_styled(const FontState& font, const GlyphDraw& d, u8 style, int k, u8* row,
                      std::array<u8, 32>& work) {
    const GlyphView& v = d.v;
    const int w = v.w, e = d.e, x = d.x;
    // All four bits of the strip number are used, so the strips 8 to 15
    // of a tall glyph print their own columns.
    // The source columns: the strip in the font itself, or its transformed
    // copy in work, which w (at most 32) never overruns.
    const u8* src = nullptr;
    if (style & kStyleHalfHeight) {
        // Half height is the image of the first three strips folded into
        // the lower half of their 24-dot cell; strips 3 and up have no
        // place in it and print nothing.
        if (k >= 3) return 0;
        half_height_strip(font, v, k, work.data());
        src = work.data();
    } else if ((style & kStylePitch14) == 0) {
        // 32 bytes, so that the plain case below can take whole words.
        src = font_span(font, v.columns(k), work.size());
    }
    if (src == nullptr) {
        font_bytes(font, v.columns(k), work.data(), static_cast<std::size_t>(w));
        src = work.data();
    }
    if (style & kStylePitch14) {
        for (int j = 0; j < e; ++j) {
            u8 right = 2 * j + 1 < w ? work[2 * j + 1] : 0;
            work[j] = work[2 * j] | right;
        }
    }

    if (style & kStyleDoubleWidth) {
        u8 before = 0;
        for (int i = 0; i < e; ++i) {
            put(row, style, x + 2 * i, src[i] | before);
            before = src[i];
        }
        put(row, style, x + 2 * e, src[e - 1]);
        return x + 2 * e + 9;
    }
    if ((style & (kStyleBold | kStyleItalic)) == 0) {
        // src has 32 readable bytes (the font or work).
        if (x >= 0 && x + 32 <= kBandColumns) {
            or_columns(row + x, src, e);
        } else {
            for (int i = 0; i < e; ++i) or_column(row, x + i, src[i]);
        }
    } else {
        for (int i = 0; i < e; ++i) put(row, style, x + i, src[i]);
    }
    return x + e + 9;
}

bool render_row(RenderRun& run, i16 r) {
    BandState& band = run.band;
    band.band_end = 0;
    if (r < 0 || r >= kRows) {
        band.band_buffer.fill(0);
        return true;
    }
    const LineState& line = run.line;
    // The strips drawn as they were placed are in the line's row; those
    // recorded (placed after the line stopped drawing) are ORed onto it.
    std::memcpy(band.band_buffer.data(), line.line_bitmap[r].data(), kBandColumns);
    int band_end = line.row_end[r];
    if (line.row_lists[r] == kNoRecord) {
        band.band_end = static_cast<i16>(std::min(band_end, kLastBandColumn));
        return true;
    }

    // The records and the font are read through locals: a store into the
    // band (bytes may alias anything) would otherwise make the compiler
    // fetch them again through the run after every column.
    const FontState& font = run.font;
    u8* row = band.band_buffer.data();
    for (i16 at = line.row_lists[r]; at != kNoRecord;) {
        const PlacementRecord rec = line.record_pool[at];
        at = rec.next;
        int f = (rec.font_strip & 0x0F) + ((rec.style & kStyleFontHigh) ? 16 : 0);
        if (f != font.loaded_font && !load_font_number(run, f)) return false;

        // A record's column is below 132 when placed by the interpreter;
        // any other column starts at the line's left end.
        int x = rec.column < kColumns ? line.column_x[rec.column] : 0;
        const GlyphDraw d = glyph_draw(font, rec.code, rec.style, rec.column, x);
        band_end = std::max(
            band_end, draw_strip(font, d, rec.style, rec.font_strip >> 4, row, band.strip_work));
    }
    band.band_end = static_cast<i16>(std::min(band_end, kLastBandColumn));
    return true;
}

}  // namespace vls
