// Counts the pages of an 8-pin ESC/P stream as it passes: the form feeds
// outside the commands' arguments and graphics data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vls::cups {

// The argument bytes of the ESC commands the 8-pin drivers write that take
// a fixed number; the others take none (the graphics and tab commands have
// counts and lists of their own).
std::size_t fixed_arguments(unsigned char command);

class PageCounter {
  public:
    // Stops the stream after `limit` pages: only the printer reset that ends
    // a page ("ESC @") may follow the last one.
    explicit PageCounter(std::uint64_t limit) : limit_(limit) {}

    // How many bytes of `bytes` may go to the printer; fewer than all once a
    // page beyond the limit begins (then over() is true).
    std::size_t feed(std::string_view bytes);
    std::uint64_t pages() const { return pages_; }
    bool over() const { return over_; }

  private:
    enum class State { text, escape, arguments, count_low, count_high, data, tab_list, star_mode };

    std::uint64_t limit_;
    std::uint64_t pages_ = 0;
    bool over_ = false;
    State state_ = State::text;
    unsigned char command_ = 0;
    std::size_t remaining_ = 0;  // argument or data bytes still to come
    std::size_t count_ = 0;      // the graphics command's column count
    std::size_t per_column_ = 1;
    int after_limit_ = 0;  // bytes of "ESC @" seen after the last page
};

}  // namespace vls::cups
