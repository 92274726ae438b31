/*
 * XORs each byte with its stored predecessor; undoing runs backwards so that predecessor is still
 * scrambled.
 */
#include "fonts/font_format.h"

namespace vls {

void unscramble(u8* area, std::size_t size) {
    for (std::size_t i = size; i-- > kScrambleStart;) area[i] ^= area[i - 1];
}

void scramble(u8* area, std::size_t size) {
    for (std::size_t i = kScrambleStart; i < size; ++i) area[i] ^= area[i - 1];
}

}  // namespace vls
