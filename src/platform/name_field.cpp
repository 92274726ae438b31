/*
 * Turns one command-line word into a fixed-width, blank-padded name field, and such a field back
 * into a NUL-ended name.
 */
#include "platform/name_field.h"

namespace vls {

namespace {

u8 upper(char c) {
    u8 u = static_cast<u8>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<u8>(u - 32) : u;
}

bool ends_name(char c) {
    return c == '.' || c == ':' || c == ' ' || c == '\t' || c == '/';
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::size_t parse_name_field(std::string_view s, std::size_t i, FileNameField& f) {
    f = FileNameField{};
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    // "A:" names a drive only when a name follows it; "A:" alone is a name.
    if (i + 2 < s.size() && is_letter(s[i]) && s[i + 1] == ':' && s[i + 2] != ' ') {
        // Drives count from 1, so "c:" gives 3 and 0 stays free for the default drive.
        f.drive = static_cast<u8>(upper(s[i]) - 'A' + 1);
        i += 2;
    }
    std::size_t n = 0;
    while (i < s.size() && !ends_name(s[i])) {
        // Characters past the eighth are dropped but still consumed, so "LETTERHEAD.TXT" gives
        // LETTERHE and TXT.
        if (n < f.name.size()) f.name[n++] = upper(s[i]);
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        n = 0;
        while (i < s.size() && !ends_name(s[i])) {
            if (n < f.ext.size()) f.ext[n++] = upper(s[i]);
            ++i;
        }
    }
    if (i < s.size() && s[i] == ':') ++i;
    return i;
}

std::string_view field_file_name(const FileNameField& f, char (&out)[13]) {
    std::size_t n = 0;
    for (u8 c : f.name)
        if (c != ' ') out[n++] = static_cast<char>(c);
    bool dot = false;
    for (u8 c : f.ext) {
        if (c == ' ') continue;
        // The dot waits for the first non-blank extension character, so "FONT1." comes back as
        // "FONT1".
        if (!dot) out[n++] = '.', dot = true;
        out[n++] = static_cast<char>(c);
    }
    // At most 8 + 1 + 3 characters come before this NUL, which just fills the 13 bytes.
    out[n] = 0;
    return std::string_view(out, n);
}

}  // namespace vls
