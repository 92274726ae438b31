/*
 * Copies a printer stream through while tracking the paper position, and swaps each form feed
 * outside commands for ESC J steps. Position, spacing and walker state last between calls, so the
 * input may be split at any byte.
 */
#include "cups/form_feeds.h"

#include <algorithm>

namespace vls::cups {

void FormFeeds::feed(std::string_view in, std::string& out) {
    for (char ch : in) {
        const unsigned char b = static_cast<unsigned char>(ch);
        switch (walk_.step(b)) {
            case EscpByte::text:
                if (b == '\f') {
                    // To the next top of form, also from a top of form.
                    const std::int64_t top = form_top(length_, form_at(length_, position_) + 1);
                    // ESC J takes one byte, so a distance of 300 goes out as 255 and 45.
                    for (std::int64_t n = top - position_; n > 0; n -= 255) {
                        out += "\x1bJ";
                        out += static_cast<char>(std::min<std::int64_t>(n, 255));
                    }
                    out += '\r';
                    position_ = top;
                    // Skips the copy at the loop's end, so the form feed itself is not sent.
                    continue;
                }
                if (b == '\n') position_ += spacing_;
                break;
            case EscpByte::code:
                if (b == '@' || b == '2') spacing_ = 36;
                if (b == '0') spacing_ = 27;
                if (b == '1') spacing_ = 21;
                break;
            case EscpByte::argument:
                if (walk_.command() == 'J') position_ += b;
                if (walk_.command() == '3') spacing_ = b;
                // ESC A counts in 1/72 inch: 12 becomes 36.
                if (walk_.command() == 'A') spacing_ = 3 * b;
                break;
            default:
                break;
        }
        out += ch;
    }
}

}  // namespace vls::cups
