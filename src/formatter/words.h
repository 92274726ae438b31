// Words and their printed widths, in character cells.
#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "formatter/formatter_run.h"

namespace vls {

// Copies the next word from position on into word (1-based); returns the
// index just behind it, or 0 when the line's NUL follows. Sets the
// word_soft_hyphen and word_hard_hyphen flags.
i16 next_word(FormatterRun& run, TextRef line, i16 position, TextRef word);
// Width in cells of text; backslash commands take none. Carries the
// double-width state along in wide_in_fill (wide_before_word: as it was).
i16 printed_width(FormatterRun& run, TextRef text);

}  // namespace vls
