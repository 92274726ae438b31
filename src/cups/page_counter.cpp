#include "cups/page_counter.h"

namespace vls::cups {

std::size_t fixed_arguments(unsigned char c) {
    switch (c) {
        case '$':
        case '\\':
            return 2;
        case 'l':
        case 'Q':
        case 'J':
        case 'j':
        case '3':
        case 'A':
        case 'U':
        case 'C':
        case 'N':
        case 'x':
        case 'k':
        case 't':
        case 'R':
        case '!':
        case '-':
        case 'W':
        case 'p':
        case 'S':
        case ' ':
        case 'a':
        case 'r':
        case 'w':
        case 'I':
            return 1;
        default:
            return 0;
    }
}

std::size_t PageCounter::feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (pages_ >= limit_) {
            // Only the reset that ends the last page may follow it.
            bool reset = (after_limit_ == 0 && b == 0x1b) || (after_limit_ == 1 && b == '@');
            if (!reset) {
                over_ = true;
                return i;
            }
            ++after_limit_;
            continue;
        }
        switch (state_) {
            case State::text:
                if (b == 0x1b) state_ = State::escape;
                if (b == '\f') ++pages_;
                break;
            case State::escape:
                command_ = b;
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
    }
    return bytes.size();
}

}  // namespace vls::cups
