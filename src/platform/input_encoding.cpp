#include "platform/input_encoding.h"

#include "base/cp437.h"

namespace vls {

u8 unicode_to_cp437(char32_t c) {
    if (c < 128) return static_cast<u8>(c);
    for (int i = 128; i < 256; ++i)
        if (kCp437Unicode[static_cast<std::size_t>(i)] == c) return static_cast<u8>(i);
    // Look-alikes that texts commonly use for the same code.
    switch (c) {
        case 0x03B2:
            return 0xE1;  // Greek small beta
        case 0x2126:
            return 0xEA;  // Ohm sign
        case 0x2205:
            return 0xED;  // empty set
        case 0x2208:
            return 0xEE;  // element of
        default:
            return '?';
    }
}

std::size_t Utf8ToCp437::start(u8 b, u8* out) {
    if (b < 0x80) {
        first_ = false;
        out[0] = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF)
        need_ = 1;
    else if (b >= 0xE0 && b <= 0xEF)
        need_ = 2;
    else if (b >= 0xF0 && b <= 0xF4)
        need_ = 3;
    else {
        first_ = false;
        out[0] = '?';
        return 1;
    }
    length_ = need_ + 1;
    code_ = b & (0x3F >> need_);
    return 0;
}

std::size_t Utf8ToCp437::feed(u8 b, u8 out[2]) {
    if (need_ == 0) return start(b, out);
    if ((b & 0xC0) != 0x80) {
        // The sequence broke off: '?' for it, and b begins the next one.
        need_ = 0;
        first_ = false;
        out[0] = '?';
        return 1 + start(b, out + 1);
    }
    code_ = code_ << 6 | (b & 0x3F);
    if (--need_ > 0) return 0;
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    bool bad = code_ < kMin[length_] || (code_ >= 0xD800 && code_ <= 0xDFFF) || code_ > 0x10FFFF;
    bool first = first_;
    first_ = false;
    if (first && code_ == 0xFEFF) return 0;
    out[0] = bad ? '?' : unicode_to_cp437(code_);
    return 1;
}

std::size_t Utf8ToCp437::finish(u8 out[2]) {
    if (need_ == 0) return 0;
    need_ = 0;
    out[0] = '?';
    return 1;
}

}  // namespace vls
