#include "cups/page_counter.h"

namespace vls::cups {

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
        if (walk_.step(b) == EscpByte::text && b == '\f') ++pages_;
    }
    return bytes.size();
}

}  // namespace vls::cups
