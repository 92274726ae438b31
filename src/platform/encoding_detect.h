// Which single-byte character set a text that is not UTF-8 is in, from its
// own bytes: each byte of 128 and above is read in every candidate set and
// scored by what it becomes next to its neighbours (an accented letter
// inside a word, a frame piece beside frame pieces, a quotation mark at a
// word's edge score; a control code, a Greek letter or a symbol inside a
// Latin word count against the set). The best sum wins.
#pragma once

#include <cstddef>

#include "base/int16.h"

namespace vls {

enum class SingleByteSet { cp437, iso8859_1, windows1252, iso8859_15, cp850 };

// The name iconv (and --encoding) knows the set by.
const char* single_byte_name(SingleByteSet set);

// The set `text` (n bytes) reads best in. Ties go to the earlier of
// code page 437, ISO-8859-1, Windows-1252, ISO-8859-15 and code page 850:
// a text whose bytes read alike in two sets is named after the plainer one.
SingleByteSet guess_single_byte(const u8* text, std::size_t n);

}  // namespace vls
