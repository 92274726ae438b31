#include "render/line_renderer.h"

#include "fonts/font_loader.h"
#include "render/passes.h"
#include "render/placement.h"
#include "render/plain_placement.h"

namespace vls {

namespace {

constexpr i16 kDebtRest = -15;  // resting value of vertical_debt [1/216 in]

void count_column(LineState& line) {
    line.column = add16(line.column, 1);
}

}  // namespace

void place_char(RenderRun& run, const StyleState& s, u8 c) {
    place_glyph(run, s, c);
    count_column(run.line);
}

std::size_t place_text(RenderRun& run, const StyleState& s, const u8* text, std::size_t n) {
    LineState& line = run.line;
    // `plain`: the style and the line of place_plain_glyph, looked at again
    // after a glyph it could not take (place_glyph may then end a plain
    // line: a strip it must record; it never starts one).
    bool plain = plain_placement(run, s);
    PlainStyle style;
    if (plain) style = plain_style(run, s);
    std::size_t i = 0;
    while (i < n) {
        const u8 c = text[i++];
        if (!plain) {
            place_glyph(run, s, c);
        } else if (c == ' ') {
            place_plain_blank(run, style);
        } else if (!place_plain_glyph(line, style, c)) {
            place_glyph(run, s, c);
            plain = plain_placement(run, s);
            if (plain) style = plain_style(run, s);
        }
        count_column(line);
        if (line_full(run) || feed_owed(run)) break;
    }
    return i;
}

i16 line_column(const RenderRun& run) {
    return run.line.column;
}

bool line_full(const RenderRun& run) {
    return run.line.line_extent >= kLineDots || run.line.column >= kLineColumns;
}

bool feed_owed(const RenderRun& run) {
    return run.band.vertical_debt < kDebtRest;
}

void pay_feed(RenderRun& run, const StyleState& s) {
    if (!feed_owed(run)) return;
    feed_paper(run, sub16(kDebtRest, run.band.vertical_debt), s.line_advance);
    run.band.vertical_debt = kDebtRest;
}

void announce_line(RenderRun& run, i16 advance) {
    // The head rests 3/216 inch above row 0 when vertical_debt is -15.
    run.printer.line_starts(kDebtRest - run.band.vertical_debt, advance);
}

bool print_line(RenderRun& run, const StyleState& s, const FontDigits& digits) {
    announce_line(run, s.line_advance);
    i16 t = render_line(run, run.band.vertical_debt, s.line_advance);
    if (t == kLineFailed) return false;
    if (run.line.glyph_observer != nullptr)
        run.line.glyph_observer->line_printed(sub16(sub16(-12, run.band.vertical_debt), t));
    run.line.column = 0;
    run.band.vertical_debt = sub16(add16(run.band.vertical_debt, t), s.line_advance);
    reset_line(run);
    start_font_line(run.font);
    // Until a font digit command has run, the selected font is the loaded one
    // and the digits are not needed.
    return run.font.loaded_font == s.selected_font ||
           load_font(run.font, run.files, digits[0], digits[1]);
}

void form_feed(RenderRun& run) {
    run.printer.form_feed();
    run.band.vertical_debt = kDebtRest;
}

bool select_font(RenderRun& run, int number, const FontDigits& digits) {
    return number == run.font.loaded_font || load_font(run.font, run.files, digits[0], digits[1]);
}

void watch_glyphs(RenderRun& run, GlyphObserver* observer) {
    run.line.glyph_observer = observer;
}

void widen_blanks(RenderRun& run, i16 extra, i16 extra_left) {
    run.line.space_extra = extra;
    run.line.space_extra_left = extra_left;
}

void start_formatted_lines(RenderRun& run) {
    run.line.formatted = true;
}

}  // namespace vls
