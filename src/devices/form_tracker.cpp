#include "devices/form_tracker.h"

#include <algorithm>
#include <array>

namespace vls {

namespace {

constexpr u8 kEsc = 0x1B, kLf = 0x0A, kFf = 0x0C;

// The ESC commands with arguments, and how many argument bytes each has;
// kGraphics for those whose two-byte column count is followed by that many
// bytes. The others (ESC E, F, T, P, M, 0, 2, @ ...) have none.
constexpr u8 kGraphics = 0xFF;
struct Arguments {
    u8 command, bytes;
};
constexpr Arguments kArguments[] = {
    {'Y', kGraphics}, {'Z', kGraphics}, {'K', kGraphics}, {'L', kGraphics}, {'3', 1}, {'J', 1},
    {'A', 1},         {'-', 1},         {'W', 1},         {'S', 1},         {'p', 1}, {'r', 1},
    {'Q', 1},         {'l', 1},         {'N', 1},         {'C', 1},
};

// The table above by command byte: every byte of a pass header and a paper
// feed is looked up here.
constexpr std::array<u8, 256> kArgumentBytes = [] {
    std::array<u8, 256> t{};
    for (const Arguments& a : kArguments) t[a.command] = a.bytes;
    return t;
}();

u8 argument_bytes(u8 command) {
    return kArgumentBytes[command];
}

}  // namespace

void FormTracker::feed(u8 b) {
    if (skip_ > 0) {
        --skip_;
        return;
    }
    if (command_ != 0) {
        const u8 wanted = argument_bytes(command_);
        ++argument_;
        if (wanted == kGraphics) {
            if (argument_ == 1) {
                count_low_ = b;
                return;
            }
            skip_ = static_cast<u32>(count_low_) | static_cast<u32>(b) << 8;
        } else if (command_ == '3') {
            spacing_ = b;
        } else if (command_ == 'A') {
            spacing_ = static_cast<u32>(b) * 3;  // n/72 inch
        } else if (command_ == 'J') {
            advance(b);
        }
        command_ = 0;
        return;
    }
    if (escape_) {
        escape_ = false;
        if (b == '0') spacing_ = 27;
        if (b == '2' || b == '@') spacing_ = 36;
        if (argument_bytes(b) != 0) {
            command_ = b;
            argument_ = 0;
        }
        return;
    }
    if (b == kEsc)
        escape_ = true;
    else if (b == kLf)
        advance(spacing_);
    else if (b == kFf)
        position_ = 0;
}

void FormTracker::feed(const u8* data, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        if (skip_ > 0) {
            const std::size_t k = std::min<std::size_t>(skip_, n - i);
            skip_ -= static_cast<u32>(k);
            i += k;
        } else {
            feed(data[i++]);
        }
    }
}

}  // namespace vls
