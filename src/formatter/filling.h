// Filling: text lines cut into words and collected in fill_line until the
// next word no longer fits between the margins; centred and unfilled lines.
#pragma once

#include <array>

#include "base/int16.h"
#include "base/text.h"
#include "formatter/formatter_run.h"

namespace vls {

// Word buffer of next_word: 1-based, a word of up to 249 characters and its NUL.
using WordBuffer = std::array<u8, 255>;

// Handles one text line of the active formatter; it may be changed in place.
void fill_text_line(FormatterRun& run, TextRef line);
// The end of the text under the formatter: the partly filled line, then the
// rest of the open page.
void finish_document(FormatterRun& run);
// Emits the partly filled line, unjustified, and empties fill_line.
void flush_fill(FormatterRun& run);
// Ends the paragraph, indents by the line's leading blanks and removes them.
void take_leading_blanks(FormatterRun& run, TextRef line);
// Adds one word to fill_line, breaking (and justifying) the line first when
// the word does not fit.
void append_word(FormatterRun& run, TextRef word);
// Copies source[from] up to its NUL to destination[to] on, NUL behind.
void copy_text(TextRef source, i16 from, TextRef destination, i16 to);

}  // namespace vls
