/*
 * Passes printable ASCII and five control codes through as single bytes, and turns the rest into
 * the UTF-8 form of their code page 437 glyphs.
 */
#include "platform/console_safe.h"

#include "base/cp437.h"

namespace vls {

ConsoleBytes console_safe_bytes(u8 c) {
    ConsoleBytes out;
    if (c == '\r' || c == '\n' || c == '\b' || c == '\t' || c == 7 || (c >= 0x20 && c < 0x7F)) {
        out.bytes[0] = c;
        out.size = 1;
        return out;
    }
    // NUL shows as an empty cell.
    const char32_t u = c == 0 ? U' ' : cp437_to_unicode(c);
    out.size = encode_utf8(u, reinterpret_cast<char*>(out.bytes.data()));
    return out;
}

}  // namespace vls
