/*
 * Scans over text by index that rely on its closing NUL to stop.
 */
#include "formatter/text_utils.h"

namespace vls {

i16 text_length(TextRef text) {
    i16 n = 0;
    while (text[n + 1] != 0) ++n;
    return n;
}

i16 skip_blanks(TextRef text, i16 i) {
    while (text[i] == ' ' || text[i] == '\t') ++i;
    return i;
}

bool starts_with(const char* key, TextRef text, i16 p) {
    // A NUL in text differs from every key character, so the comparison ends there.
    for (int k = 0; key[k] != 0; ++k)
        if (text[p + k] != static_cast<u8>(key[k])) return false;
    return true;
}

}  // namespace vls
