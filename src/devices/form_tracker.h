// Where the paper stands on the form, followed through the bytes the program
// sends: its line feeds at the line spacing it set, its paper feeds and its
// form feeds, against a form of 11 inches. What the text passes to the
// printer raw (between \[ and \]) is not looked at: what it does is not
// known here.
#pragma once

#include <cstddef>

#include "base/int16.h"

namespace vls {

// 11 inches in 1/216 inch, the unit of the printer's line spacing.
inline constexpr u32 kFormLength = 11 * 216;

class FormTracker {
  public:
    // One byte the program itself sends to the printer.
    void feed(u8 b);
    // A block of them: the data of a graphics command is passed over at
    // once, not byte by byte (a print line sends tens of kilobytes of it).
    void feed(const u8* data, std::size_t n);
    // Whether the paper stands at the top of a form: nothing fed yet, or
    // every feed since the last form feed adds up to whole forms.
    bool at_top_of_form() const { return position_ == 0; }
    // 1/216 inch below the top of the current form.
    u32 position() const { return position_; }

  private:
    void advance(u32 n) { position_ = (position_ + n) % kFormLength; }

    u32 position_ = 0;
    u32 spacing_ = 36;  // the line spacing: 1/6 inch until the program sets one
    u8 command_ = 0;    // the ESC command whose arguments are being read
    u8 argument_ = 0;   // how many of them have come
    u8 count_low_ = 0;  // the low byte of a graphics command's column count
    u32 skip_ = 0;      // graphics data bytes still to pass over
    bool escape_ = false;
};

}  // namespace vls
