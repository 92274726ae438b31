/*
 * Maps between code page 437 and Unicode by table, and decodes UTF-8 byte by byte on top of that.
 * Utf8ToCp437 keeps an unfinished sequence in its fields between calls: feed hands a lead byte to
 * start, gathers continuation bytes into code_ and converts the completed value with
 * unicode_to_cp437. need_ is 0 between sequences, and finish must follow the last byte to report a
 * sequence that was cut short.
 */
#include "platform/cp437.h"

#include <array>

namespace vls {

namespace {

// Graphic forms of the control bytes 0-31.
constexpr std::array<char16_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Bytes 128-255.
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

}  // namespace

char32_t cp437_to_unicode(u8 b) {
    if (b < 32) return kLow[b];
    if (b == 127) return 0x2302;
    if (b < 128) return b;
    return kHigh[b - 128];
}

// Not the inverse of cp437_to_unicode below 32 and at 127: control codes stay themselves, while
// their graphic forms, such as U+263A, are not looked for and give '?'.
u8 unicode_to_cp437(char32_t c) {
    if (c < 128) return static_cast<u8>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return static_cast<u8>(128 + i);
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

std::size_t encode_utf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

std::size_t Utf8ToCp437::start(u8 b, u8* out) {
    if (b < 0x80) {
        first_ = false;
        out[0] = b;
        return 1;
    }
    // C0 and C1 could begin nothing but overlong forms, and F5 and above would lie past U+10FFFF;
    // these and a stray continuation byte give '?' at once.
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
    // The mask keeps the payload of the lead byte: 1Fh, 0Fh or 07h for 1, 2 or 3 bytes to come. E2
    // 82 A7 starts with 2, grows to 82h and then to 20A7h, which maps to 9Eh.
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
        // b can give a byte of its own, hence the room for two: C3 41 gives '?' and 'A', while C3
        // C3 gives one '?' and waits for the rest of the second sequence.
        return 1 + start(b, out + 1);
    }
    code_ = code_ << 6 | (b & 0x3F);
    if (--need_ > 0) return 0;
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80 decodes to 0, below the 800h minimum for length 3, and F4 90 80 80 to 110000h; both
    // give '?'.
    bool bad = code_ < kMin[length_] || (code_ >= 0xD800 && code_ <= 0xDFFF) || code_ > 0x10FFFF;
    // Saved before it is cleared, so that a mark is dropped just as the first character; a later
    // U+FEFF is in no table and gives '?'.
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
