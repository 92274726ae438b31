// Justification of a broken fill line to the right margin.
#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "formatter/formatter_run.h"

namespace vls {

// Last index the text of a justified line may reach in fill_line; the LF and
// NUL follow it.
inline constexpr i16 kLastTextIndex = 253;

// Widens line (text at 1 to length - 1, a trailing blank at length) by spare
// cells over words - 1 gaps: sentence blanks in both modes, then blanks
// (direct mode) or pad_quotient/pad_remainder dots (graphics mode). Returns
// the sentence blanks inserted.
i16 justify_line(FormatterRun& run, TextRef line, i16 length, i16 spare, i16 words);
// Blanks that direct-mode justification of such a line inserts in all.
i16 direct_growth(i16 length, i16 spare);

}  // namespace vls
