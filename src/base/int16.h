// Signed 16-bit arithmetic of the program: every sum, difference and product
// wraps around as a 16-bit register does, and divisions truncate toward zero.
#pragma once

#include <cstdint>

namespace vls {

using i16 = std::int16_t;
using u16 = std::uint16_t;
using u8 = std::uint8_t;
using u32 = std::uint32_t;

// Low 16 bits of v, read as a signed number.
constexpr i16 wrap16(std::int32_t v) {
    return static_cast<i16>(static_cast<u16>(v));
}
constexpr i16 add16(i16 a, i16 b) {
    return wrap16(std::int32_t{a} + b);
}
constexpr i16 sub16(i16 a, i16 b) {
    return wrap16(std::int32_t{a} - b);
}
constexpr i16 mul16(i16 a, i16 b) {
    return wrap16(std::int32_t{a} * b);
}
// Truncating division; -32768 / -1 wraps to -32768 as on the machine's IDIV
// result register (the trap is not modelled). b must not be 0.
constexpr i16 div16(i16 a, i16 b) {
    return wrap16(std::int32_t{a} / b);
}
constexpr i16 mod16(i16 a, i16 b) {
    return wrap16(std::int32_t{a} % b);
}
// Low 8 bits of v.
constexpr u8 low8(std::int32_t v) {
    return static_cast<u8>(v & 0xFF);
}

}  // namespace vls
