#include "render/band.h"

#include <algorithm>
#include <array>

#include "fonts/font_loader.h"

namespace vls {

namespace {

constexpr int kLastBandColumn = kBandColumns - 1;

// ORs v into band column p. Columns outside 0-1919 are never sent, so ink
// that falls there (a glyph pulled left of column 0 by centring, or reaching
// past the right end through width, bold and slant) is dropped here.
inline void or_column(BandState& band, int p, u8 v) {
    if (p >= 0 && p <= kLastBandColumn) band.band_buffer[p] |= v;
}

// The font digits load_font takes for font number f (0-31).
i16 load_font_number(Run& run, int f) {
    if (f < 10) return load_font(run, static_cast<u8>('0' + f), ' ');
    return load_font(run, static_cast<u8>('0' + f / 10), static_cast<u8>('0' + f % 10));
}

// The strips of the glyph at offset g and their width.
struct GlyphView {
    u32 g = 0;
    int w = 0;
    int strips = 0;  // number of strips, counted along the "more" bits

    u32 columns(int k) const { return g + 2 + static_cast<u32>(k) * (static_cast<u32>(w) + 1); }
};

GlyphView view_glyph(const Run& run, u8 code) {
    GlyphView v;
    v.g = find_glyph(run, code);
    u8 width_byte = font_byte(run, v.g);
    v.w = (width_byte & 0x1F) == 0 ? 32 : (width_byte & 0x1F);
    // Only the first three strips matter to the counting (half height);
    // the walk stops there.
    v.strips = 1;
    while (v.strips < 3 && (font_byte(run, v.columns(v.strips - 1) - 1) & 0x80)) ++v.strips;
    return v;
}

// Column i of strip k, 0 for a strip the glyph does not have.
u8 strip_column(const Run& run, const GlyphView& v, int k, int i) {
    return k < v.strips ? font_byte(run, v.columns(k) + static_cast<u32>(i)) : 0;
}

// Half height of column i for strip k (0-2): the dots of strips 0-2 at
// heights 0-23 move to 12 + height/2, packed into bits 0-3.
u8 half_height_column(const Run& run, const GlyphView& v, int k, int i) {
    unsigned s0 = strip_column(run, v, 0, i);
    unsigned s1 = strip_column(run, v, 1, i);
    unsigned s2 = strip_column(run, v, 2, i);
    unsigned t = k == 0 ? (s0 >> 1) | (s1 >> 1) : k == 1 ? s0 | (s2 >> 1) : s1 | s2;
    return static_cast<u8>((t & 1) | (t >> 1 & 2) | (t >> 2 & 4) | (t >> 3 & 8));
}

// Puts v at band column p with the record's bold and italic.
inline void put(BandState& band, u8 style, int p, u8 v) {
    auto one = [&](int q) {
        if (style & kStyleItalic) {
            italic_spread_into(band, q, v);
        } else {
            or_column(band, q, v);
        }
    };
    one(p);
    if (style & kStyleBold) one(p + 2);
}

}  // namespace

void italic_spread_into(BandState& band, int p, u8 v) {
    if (v == 0) return;
    for (int n = 0; n < 8; ++n) or_column(band, p + n, static_cast<u8>(v & (1u << n)));
}

void italic_spread(Run& run, i16 p, u8 v) {
    italic_spread_into(run.band, p, v);
}

i16 render_row(Run& run, i16 r) {
    BandState& band = run.band;
    band.band_buffer.fill(0);
    int band_end = 0;
    if (r < 0 || r >= kRows) return kOk;

    for (i16 at = run.line.row_lists[r]; at != kNoRecord; at = run.line.record_pool[at].next) {
        const PlacementRecord& rec = run.line.record_pool[at];
        int f = (rec.font_strip & 0x0F) + ((rec.style & kStyleFontHigh) ? 16 : 0);
        if (f != run.font.loaded_font && load_font_number(run, f) != kOk) return kFailed;

        // A record's column is below 132 when placed by the interpreter;
        // any other column starts at the line's left end.
        int x = rec.column < kColumns ? run.line.column_x[rec.column] : 0;
        GlyphView v = view_glyph(run, rec.code);
        int w = v.w;
        int e = w;

        if ((rec.style & kStyleProportional) == 0) {
            int c = 20;
            if (rec.style & kStylePitch14) {
                c = 14;
                e = (w + 1) / 2;
            } else if (rec.style & kStylePitch24) {
                c = 24;
            }
            if (e < c) {
                x += (c - e) / 2;
            } else if (rec.column != 0) {
                x -= (e - c) / 2;
            }
        }

        // All four bits of the strip number are used, so the strips 8 to 15
        // of a tall glyph print their own columns.
        int k = rec.font_strip >> 4;
        std::array<u8, 32>& work = band.strip_work;  // w is at most 32: never overrun
        if (rec.style & kStyleHalfHeight) {
            // Half height is the image of the first three strips folded into
            // the lower half of their 24-dot cell; strips 3 and up have no
            // place in it and print nothing.
            if (k >= 3) continue;
            for (int i = 0; i < w; ++i) work[i] = half_height_column(run, v, k, i);
        } else {
            u32 src = v.columns(k);
            for (int i = 0; i < w; ++i) work[i] = font_byte(run, src + static_cast<u32>(i));
        }
        if (rec.style & kStylePitch14) {
            for (int j = 0; j < e; ++j) {
                u8 right = 2 * j + 1 < w ? work[2 * j + 1] : 0;
                work[j] = work[2 * j] | right;
            }
        }

        if (rec.style & kStyleDoubleWidth) {
            u8 before = 0;
            for (int i = 0; i < e; ++i) {
                put(band, rec.style, x + 2 * i, work[i] | before);
                before = work[i];
            }
            put(band, rec.style, x + 2 * e, work[e - 1]);
            band_end = std::max(band_end, x + 2 * e + 9);
        } else if ((rec.style & (kStyleBold | kStyleItalic)) == 0) {
            for (int i = 0; i < e; ++i) or_column(band, x + i, work[i]);
            band_end = std::max(band_end, x + e + 9);
        } else {
            for (int i = 0; i < e; ++i) put(band, rec.style, x + i, work[i]);
            band_end = std::max(band_end, x + e + 9);
        }
    }
    band.band_end = static_cast<i16>(std::min(band_end, kLastBandColumn));
    return kOk;
}

}  // namespace vls
