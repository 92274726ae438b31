// The tests' own paper tracker: follows an ESC/P stream as an 8-pin printer
// would move its paper and head, and notes where each graphics pass and
// each character lands. Written apart from the program's code, so that the
// two do not share a mistake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vls::test {

struct Mark {
    std::int64_t y = 0;  // [1/216 in] below the first top of form
    std::int64_t x = 0;  // [1/240 in] from the left margin to the first dot
    std::string what;    // the pass's columns from the first dot on, or the character

    bool operator==(const Mark&) const = default;
};

class PaperTracker {
  public:
    std::vector<Mark> marks;
    std::int64_t y = 0;            // [1/216 in]
    std::int64_t form = 11 * 216;  // the printer's form length [1/216 in]
    std::int64_t form_top = 0;     // where its forms are counted from

    void follow(const std::string& s) {
        std::size_t i = 0;
        auto arg = [&](std::size_t k) -> int {
            return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
        };
        while (i < s.size()) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c == 0x1B && i + 1 < s.size()) {
                const char cmd = s[i + 1];
                i += 2;
                switch (cmd) {
                    case '3':
                        spacing_ = arg(0);
                        i += 1;
                        break;
                    case 'A':
                        spacing_ = 3 * arg(0);
                        i += 1;
                        break;
                    case '0':
                        spacing_ = 27;
                        break;
                    case '2':
                        spacing_ = 36;
                        break;
                    case 'J':
                        y += arg(0);
                        i += 1;
                        break;
                    case '\\':
                        x_ += 2 * static_cast<std::int16_t>(arg(0) | arg(1) << 8);
                        i += 2;
                        break;
                    case 'C':
                        form = arg(0) == 0 ? 216 * arg(1) : spacing_ * arg(0);
                        form_top = y;
                        i += arg(0) == 0 ? 2 : 1;
                        break;
                    case 'Z':
                    case 'Y':
                    case 'K':
                    case 'L': {
                        const int unit = cmd == 'Z' ? 1 : cmd == 'K' ? 4 : 2;
                        const std::size_t n = static_cast<std::size_t>(arg(0) | arg(1) << 8);
                        const std::string data = s.substr(i + 2, n);
                        const std::size_t first = data.find_first_not_of('\0');
                        if (first != std::string::npos)
                            marks.push_back(
                                {y, x_ + unit * static_cast<std::int64_t>(first),
                                 data.substr(first, data.find_last_not_of('\0') + 1 - first)});
                        x_ += unit * static_cast<std::int64_t>(n);
                        i += 2 + n;
                        break;
                    }
                    case '-':
                    case 'W':
                    case 'S':
                    case 'p':
                    case 'r':
                    case 'N':
                    case 'l':
                    case 'Q':
                    case 'x':
                        i += 1;
                        break;
                    default:
                        break;  // E, F, T, P, M ...: no argument
                }
                continue;
            }
            ++i;
            if (c == '\n' || c == 0x0B) {
                y += spacing_;
                x_ = 0;
            } else if (c == '\f') {
                y = form_top + ((y - form_top) / form + 1) * form;
                x_ = 0;
            } else if (c == '\r') {
                x_ = 0;
            } else if (c > ' ') {
                marks.push_back({y, x_, std::string(1, static_cast<char>(c))});
                x_ += 24;
            } else if (c == ' ') {
                x_ += 24;
            }
        }
    }

  private:
    std::int64_t spacing_ = 36;  // [1/216 in]
    std::int64_t x_ = 0;         // [1/240 in]
};

}  // namespace vls::test
