#include "render/placement.h"

#include "fonts/font_loader.h"
#include "render/band.h"
#include "render/glyph_observer.h"
#include "render/plain_placement.h"

namespace vls {

namespace {

constexpr i16 kBlank = 0x20;

// Style bits of a record made now.
u8 record_style(const StyleState& s) {
    u8 style = 0;
    if (s.bold) style |= kStyleBold;
    if (s.double_width) style |= kStyleDoubleWidth;
    if (s.italic) style |= kStyleItalic;
    if (s.proportional) {
        style |= kStyleProportional;
    } else if (s.pitch_dots == 24) {
        style |= kStylePitch24;
    } else if (s.pitch_dots == 14) {
        style |= kStylePitch14;
    }
    if (s.half_height) style |= kStyleHalfHeight;
    if (s.selected_font >= 16) style |= kStyleFontHigh;
    return style;
}

}  // namespace

i16 place_strips(RenderRun& run, const StyleState& s, i16 code, i16 shift) {
    LineState& line = run.line;
    u32 at = find_glyph(run.font, low8(code));
    u8 width_byte = font_byte(run.font, at);
    i16 w = (width_byte & 0x1F) == 0 ? 32 : (width_byte & 0x1F);
    line.last_glyph_gap = ((width_byte >> 5) & 1) != 0;

    const u8 style = record_style(s);
    const u8 font_bits = s.selected_font & 0x0F;
    const u8 column = low8(line.column);
    i16 next = line.pool_next;
    // Strips are drawn at once while the loaded font is the one the records
    // would name and the column is one of the line's; from the first strip
    // that cannot be, the rest of the line is recorded.
    if (run.font.loaded_font != s.selected_font || line.column < 0 || line.column >= kColumns)
        line.drawn = false;
    const bool drawn = line.drawn;
    // Where band rendering puts the glyph: at column_x[column], which
    // place_glyph sets to the dot_x of now.
    GlyphDraw d;
    if (drawn) d = glyph_draw(run.font, low8(code), style, column, line.dot_x);
    ++at;
    // The walk ends at a header without the "more" bit; font_byte reads 0
    // past the font, so a chain that runs off the font ends there.
    for (int k = 0;; ++k, at += static_cast<u32>(w) + 1) {
        u8 header = font_byte(run.font, at);
        i16 m = header & 0x0F;
        i16 row = (header & 0x10) ? sub16(add16(12, shift), m) : add16(add16(12, shift), m);
        // Only four bits of the strip number fit a record: strips 16 and up
        // of a glyph are left out, since they could only print the dots of
        // another strip.
        if (row >= 0 && row < kRows && next < kRecordPoolSize && k < 16) {
            // A strip drawn now needs no record; it still takes its place
            // in the pool, so that the limit falls where it always did.
            if (drawn) {
                const int end = draw_strip(run.font, d, style, k, line.line_bitmap[row].data(),
                                           run.band.strip_work);
                if (end > line.row_end[row]) line.row_end[row] = end;
                line.dirty_rows |= u32{1} << row;
            } else {
                PlacementRecord& r = line.record_pool[next];
                r.code = low8(code);
                r.style = style;
                r.font_strip = static_cast<u8>(font_bits | (k & 0x0F) << 4);
                r.column = column;
                r.next = line.row_lists[row];
                line.row_lists[row] = next;
            }
            ++next;
        }
        if ((header & 0x80) == 0) break;
    }
    line.pool_next = next;
    return w;
}

void place_glyph(RenderRun& run, const StyleState& s, i16 code) {
    LineState& line = run.line;
    if (code != kBlank && plain_placement(run, s) &&
        place_plain_glyph(run.line, plain_style(run, s), low8(code)))
        return;
    if (code != kBlank) line.nonblank_seen = true;

    if (s.underline && line.nonblank_seen && (code != kBlank || !line.formatted)) {
        i16 u = s.vertical_shift <= 6 ? add16(s.vertical_shift, 4) : i16{10};
        place_strips(run, s, '_', u);
    }

    i16 w;
    if (code == kBlank) {
        w = 16;
        line.last_glyph_gap = true;
    } else {
        w = place_strips(run, s, code, s.vertical_shift);
    }

    // column is below 132 whenever the interpreter places a character.
    const i16 x = line.dot_x;
    if (line.column >= 0 && line.column < kColumns) line.column_x[line.column] = x;

    if (s.proportional) {
        i16 step = w;
        if (line.last_glyph_gap) step = add16(step, s.bold ? 7 : 5);
        line.dot_x = add16(line.dot_x, step);
    } else {
        line.dot_x = add16(line.dot_x, s.pitch_dots);
    }

    if (s.double_width && (line.nonblank_seen || !line.formatted))
        line.dot_x = add16(line.dot_x, s.proportional ? w : s.pitch_dots);

    const i16 advance = sub16(line.dot_x, x);
    if (code == kBlank && line.nonblank_seen && line.prev_char != kBlank) {
        line.dot_x = add16(line.dot_x, line.space_extra);
        if (line.space_extra_left > 0) {
            line.dot_x = add16(line.dot_x, 1);
            line.space_extra_left = sub16(line.space_extra_left, 1);
        }
    }

    if (line.glyph_observer != nullptr) {
        // The cell is the 24 rows below the glyph's base row; a half-height
        // glyph prints in its lower half.
        PlacedGlyph g;
        g.code = low8(code);
        g.blank = code == kBlank;
        g.x = x;
        g.width = advance;
        g.pad = sub16(sub16(line.dot_x, x), advance);
        g.top = add16(add16(12, s.vertical_shift), s.half_height ? 12 : 0);
        g.height = s.half_height ? 12 : 24;
        line.glyph_observer->glyph_placed(g);
    }

    line.prev_char = code;
    if (line.dot_x > line.line_extent) line.line_extent = line.dot_x;
}

void reset_line(RenderRun& run) {
    LineState& line = run.line;
    line.row_lists.fill(kNoRecord);
    line.pool_next = 0;
    for (u32 rows = line.dirty_rows; rows != 0; rows &= rows - 1) {
        const int r = __builtin_ctz(rows);
        line.line_bitmap[static_cast<std::size_t>(r)].fill(0);
        line.row_end[static_cast<std::size_t>(r)] = 0;
    }
    line.dirty_rows = 0;
    line.drawn = true;
    line.nonblank_seen = false;
    line.line_extent = 0;
    line.dot_x = 0;
}

}  // namespace vls
