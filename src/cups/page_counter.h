// Counts the pages of an 8-pin ESC/P stream as it passes: the form feeds
// outside the commands' arguments and graphics data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cups/escp_walk.h"

namespace vls::cups {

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
    std::uint64_t limit_;
    std::uint64_t pages_ = 0;
    bool over_ = false;
    EscpWalk walk_;
    int after_limit_ = 0;  // bytes of "ESC @" seen after the last page
};

}  // namespace vls::cups
