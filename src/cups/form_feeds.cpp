#include "cups/form_feeds.h"

#include <algorithm>

#include "cups/page_counter.h"

namespace vls::cups {

void FormFeeds::feed(std::string_view in, std::string& out) {
    for (char ch : in) {
        const unsigned char b = static_cast<unsigned char>(ch);
        switch (state_) {
            case State::text:
                if (b == '\f') {
                    // To the next top of form, also from a top of form.
                    const std::int64_t top = form_top(length_, form_at(length_, position_) + 1);
                    for (std::int64_t n = top - position_; n > 0; n -= 255) {
                        out += "\x1bJ";
                        out += static_cast<char>(std::min<std::int64_t>(n, 255));
                    }
                    out += '\r';
                    position_ = top;
                    continue;
                }
                if (b == '\n') position_ += spacing_;
                if (b == 0x1b) state_ = State::escape;
                break;
            case State::escape:
                command_ = b;
                if (b == '@' || b == '2') spacing_ = 36;
                if (b == '0') spacing_ = 27;
                if (b == 'K' || b == 'L' || b == 'Y' || b == 'Z' || b == '^') {
                    per_column_ = b == '^' ? 2 : 1;
                    state_ = State::count_low;
                } else if (b == '*') {
                    state_ = State::star_mode;
                } else if (b == 'D' || b == 'B') {
                    state_ = State::tab_list;
                } else if ((remaining_ = fixed_arguments(b)) > 0) {
                    state_ = State::arguments;
                } else {
                    state_ = State::text;
                }
                break;
            case State::arguments:
                // ESC C 0 n: the page length in inches, one byte more.
                if (command_ == 'C' && b == 0 && remaining_ == 1) {
                    command_ = 0;
                    break;
                }
                if (command_ == 'J') position_ += b;
                if (command_ == '3') spacing_ = b;
                if (command_ == 'A') spacing_ = 3 * b;
                if (--remaining_ == 0) state_ = State::text;
                break;
            case State::star_mode:
                per_column_ = b >= 32 ? 3 : 1;
                state_ = State::count_low;
                break;
            case State::count_low:
                count_ = b;
                state_ = State::count_high;
                break;
            case State::count_high:
                remaining_ = (count_ + std::size_t{b} * 256) * per_column_;
                state_ = remaining_ > 0 ? State::data : State::text;
                break;
            case State::data:
                if (--remaining_ == 0) state_ = State::text;
                break;
            case State::tab_list:
                if (b == 0) state_ = State::text;
                break;
        }
        out += ch;
    }
}

}  // namespace vls::cups
