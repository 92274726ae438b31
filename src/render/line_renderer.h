// The line renderer as the stream interpreter drives it: characters placed
// in a style, the limits of the line, the line printed and the paper moved.
// What it needs of the layers above arrives as arguments.
#pragma once

#include <array>
#include <cstddef>

#include "base/int16.h"
#include "render/glyph_observer.h"
#include "render/render_run.h"
#include "render/style_state.h"

namespace vls {

inline constexpr i16 kLineDots = 1920;    // dot limit of a print line [1/240 in]
inline constexpr i16 kLineColumns = 132;  // column limit of a print line

// The typed digits of a font's file name: "1 " for FONT1, "12" for FONT12.
using FontDigits = std::array<u8, 2>;

// Places c in style s and counts its column.
void place_char(RenderRun& run, const StyleState& s, u8 c);
// place_char for text[0], text[1], ..., each a printable character (32 and
// up, no backslash), stopping after one that fills the line or leaves paper
// feed owed; returns how many were placed (at least one when n > 0).
std::size_t place_text(RenderRun& run, const StyleState& s, const u8* text, std::size_t n);

// The column of the next character, 0 to 131.
i16 line_column(const RenderRun& run);
// Whether the line is full: at its dot or its column limit.
bool line_full(const RenderRun& run);
// Whether the print head owes the paper a feed (a line that reached below
// the next one's top), and the feed that pays it.
bool feed_owed(const RenderRun& run);
void pay_feed(RenderRun& run, const StyleState& s);

// Tells the printer that a line `advance` high [1/216 in] starts here, the
// print head at its rest above the line's top row (a printer of forms
// places the line on its form first). print_line does it for each line.
void announce_line(RenderRun& run, i16 advance);
// Prints the line and starts the next one. A line that drew another font
// than s.selected_font reloads that one, FONT<digits>; false when a font
// file could not be loaded.
bool print_line(RenderRun& run, const StyleState& s, const FontDigits& digits);
// A form feed; the next line starts at the top of the new form.
void form_feed(RenderRun& run);
// Loads FONT<digits> unless font `number` is the one loaded; false when
// the file could not be loaded.
bool select_font(RenderRun& run, int number, const FontDigits& digits);

// Blanks placed from now on (after the first character) take `extra` dots
// more, the first `extra_left` of them one dot more again.
void widen_blanks(RenderRun& run, i16 extra, i16 extra_left);
// From now on the formatter lays out the lines: blanks before a line's first
// character are its margin, neither underlined nor widened.
void start_formatted_lines(RenderRun& run);
// Tells `observer` (none: nullptr) of every glyph placed and line printed.
void watch_glyphs(RenderRun& run, GlyphObserver* observer);

}  // namespace vls
