#include "platform/console_safe.h"

#include "platform/cp437.h"

namespace vls {

ConsoleBytes console_safe_bytes(u8 c) {
    ConsoleBytes out;
    if (c == '\r' || c == '\n' || c == '\b' || c == '\t' || c == 7 || (c >= 0x20 && c < 0x7F)) {
        out.bytes[0] = c;
        out.size = 1;
        return out;
    }
    out.size = encode_utf8(cp437_to_unicode(c), reinterpret_cast<char*>(out.bytes.data()));
    return out;
}

}  // namespace vls
