// 1-based texts: byte arrays whose index 0 is not part of the text and whose
// characters end at a NUL. TextRef is a bounds-checked view of such an array:
// an index outside the array reads as NUL, so no caller can reach memory
// outside the buffer it was given. A write there is an index fault: builds
// with VLS_TEXT_CHECKED (the sanitizer and fuzz builds) abort on it so that
// it is found; other builds drop the byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/int16.h"

#ifndef VLS_TEXT_CHECKED
#define VLS_TEXT_CHECKED 0
#endif

namespace vls {

class TextRef {
  public:
    // One byte of the text: reads as its value, or 0 outside the array.
    class Byte {
      public:
        operator u8() const { return at_ != nullptr ? *at_ : 0; }  // NOLINT: implicit on purpose
        Byte& operator=(u8 v) {
            if (at_ != nullptr) {
                *at_ = v;
            } else if (VLS_TEXT_CHECKED) {
                std::fprintf(stderr, "TextRef: write at index %ld outside a text of %zu bytes\n",
                             static_cast<long>(index_), size_);
                std::abort();
            }
            return *this;
        }
        Byte& operator=(const Byte& other) { return *this = static_cast<u8>(other); }
        Byte(const Byte&) = default;

      private:
        friend class TextRef;
        Byte(u8* at, std::int32_t index, std::size_t size) : at_(at), index_(index), size_(size) {}
        u8* at_;
        std::int32_t index_;
        std::size_t size_;
    };

    TextRef() = default;
    TextRef(u8* data, std::size_t size) : data_(data), size_(size) {}
    template <std::size_t N>
    TextRef(std::array<u8, N>& a) : data_(a.data()), size_(N) {}  // NOLINT: implicit on purpose

    Byte operator[](std::int32_t i) const {
        bool inside = i >= 0 && static_cast<std::size_t>(i) < size_;
        return Byte(inside ? data_ + i : nullptr, i, size_);
    }
    std::size_t size() const { return size_; }
    u8* data() const { return data_; }

  private:
    u8* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace vls
