// The PC character set (code page 437) and Unicode: the screen shows code
// page 437 cells as Unicode, and UTF-8 input is turned into code page 437.
#pragma once

#include <cstddef>

#include "base/int16.h"

namespace vls {

// The Unicode character that code page 437 byte b shows on the screen.
// Control bytes (0-31, 127) show as their graphic forms.
char32_t cp437_to_unicode(u8 b);

// Code page 437 byte for a Unicode character; '?' when it has none.
// ASCII (0-127) maps to itself.
u8 unicode_to_cp437(char32_t c);

// Writes the UTF-8 form of c into out (room for 4); returns its length.
std::size_t encode_utf8(char32_t c, char* out);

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
