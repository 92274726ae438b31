// 1-based texts: byte arrays whose index 0 is not part of the text and whose
// characters end at a NUL. TextRef is a bounds-checked view of such an array:
// an index outside the array reads as NUL and a write there is dropped, so no
// caller can reach memory outside the buffer it was given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/int16.h"

namespace vls {

class TextRef {
  public:
    TextRef() = default;
    TextRef(u8* data, std::size_t size) : data_(data), size_(size) {}
    template <std::size_t N>
    TextRef(std::array<u8, N>& a) : data_(a.data()), size_(N) {}  // NOLINT: implicit on purpose

    // Reference to byte i; outside the array a scratch byte that reads as 0.
    u8& operator[](std::int32_t i) const {
        if (i >= 0 && static_cast<std::size_t>(i) < size_) return data_[i];
        scratch_ = 0;
        return scratch_;
    }
    std::size_t size() const { return size_; }
    u8* data() const { return data_; }

  private:
    u8* data_ = nullptr;
    std::size_t size_ = 0;
    static inline thread_local u8 scratch_ = 0;
};

}  // namespace vls
