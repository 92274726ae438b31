// The input file in another character set, turned into the code page 437
// bytes the job reads.
#pragma once

#include <cstddef>

#include "base/int16.h"

namespace vls {

// Code page 437 byte for a Unicode character of the input; '?' when it has
// none. ASCII (0-127) maps to itself.
u8 unicode_to_cp437(char32_t c);

// Turns a UTF-8 byte stream into code page 437 bytes, one input byte at a
// time. A character with no code page 437 form, and each malformed or
// broken-off sequence, gives '?'. A byte-order mark at the very start of the
// stream gives nothing.
class Utf8ToCp437 {
  public:
    // Takes one input byte; writes 0, 1 or 2 bytes to out, returns how many.
    std::size_t feed(u8 b, u8 out[2]);
    // At the end of the input: 1 and '?' when a sequence was cut short.
    std::size_t finish(u8 out[2]);

  private:
    std::size_t start(u8 b, u8* out);
    char32_t code_ = 0;
    int need_ = 0;    // continuation bytes still expected
    int length_ = 0;  // length of the sequence being read
    bool first_ = true;
};

}  // namespace vls
