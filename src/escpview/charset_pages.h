// The printer's character set in the other code pages its panel offers
// (850, 852, 857, 866, 737): the upper half of each, generated like code
// page 437's; the lower half is code page 437's in all of them.
#pragma once

#include <array>
#include <cstdint>

#include "base/code_page.h"
#include "escpview/charset.h"

namespace vls::escpview {

inline constexpr std::size_t kCharsetPages = vls::kCodePages.size() - 1;

// Codes 80h to FFh of vls::kCodePages[1] onwards.
extern const std::array<std::array<CharGlyph, 128>, kCharsetPages> kPageCharsets;

// The glyph code c prints with the printer set to `page`.
inline const CharGlyph& page_glyph(const vls::CodePage& page, std::uint8_t c) {
    const std::size_t p = static_cast<std::size_t>(&page - vls::kCodePages.data());
    if (c < 0x80 || p == 0 || p > kCharsetPages) return kCharset[c];
    return kPageCharsets[p - 1][c - 0x80u];
}

}  // namespace vls::escpview
