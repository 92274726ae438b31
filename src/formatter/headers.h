// Header and footer lines: the store, the three-part layout and printing.
#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "formatter/formatter_run.h"
#include "formatter/formatter_state.h"

namespace vls {

// Stores line[start] through its LF as the last line of kind; false when
// hf_buffer has too little room (nothing is stored then).
bool store_hf_line(FormatterRun& run, TextRef line, i16 start, HfKind kind);
// Prints every stored line of kind, from plain print, and restores the
// attributes that were on.
void print_hf_kind(FormatterRun& run, HfKind kind);
// Lays out a stored text (1-based) into out, whose positions 1-254 hold blanks.
void build_hf_line(const FormatterRun& run, TextRef text, TextRef out);
// Printed width of the part that begins at position.
i16 hf_part_width(TextRef text, i16 position);
// Passes a laid-out line with the page offset and the page number for "&&".
void print_hf_line(FormatterRun& run, TextRef out);
// Writes n in decimal from buffer[i] on, NUL behind; returns the NUL's index.
i16 format_number(i16 n, TextRef buffer, i16 i);

}  // namespace vls
