#include "platform/posix_console.h"

#include <unistd.h>

#include <cstdio>

#include "base/cp437.h"
#include "platform/console_safe.h"
#include "platform/write_all.h"

namespace vls {

PosixConsole::PosixConsole(int fd, bool screen)
    : fd_(fd), tty_(isatty(fd) != 0), screen_(screen && isatty(fd) != 0) {}

void PosixConsole::bytes(const char* data, std::size_t size) {
    buf_.append(data, size);
    if (buf_.size() >= 4096) flush();
}

void PosixConsole::flush() {
    if (buf_.empty()) return;
    last_ = buf_.back();
    write_all(fd_, buf_.data(), buf_.size());  // errors ignored
    buf_.clear();
}

void PosixConsole::finish() {
    flush();
    // The driver's messages have no line end; on a terminal the shell's
    // prompt would follow the last one on its line.
    if (tty_ && last_ != '\n') bytes("\r\n", 2);
    flush();
}

void PosixConsole::after_key_wait() {
    if (tty_ || last_ == '\n') return;
    bytes("\r\n", 2);
    flush();
}

void PosixConsole::output(u8 c) {
    if (before_) before_(c);
    next_cell_ = -1;
    // On a terminal a byte from a printed file must not act on it (an
    // invalid command's character is echoed): it is shown as its PC glyph.
    if (tty_) {
        ConsoleBytes shown = console_safe_bytes(c);
        buf_.append(reinterpret_cast<const char*>(shown.bytes.data()), shown.size);
    } else {
        buf_.push_back(static_cast<char>(c));
    }
    if (c == '\n' || buf_.size() >= 4096) flush();
}

void PosixConsole::string(const u8* text_dollar) {
    next_cell_ = -1;
    const u8* end = text_dollar;
    while (*end != '$') ++end;
    if (before_ && end != text_dollar) before_(end[-1]);
    bytes(reinterpret_cast<const char*>(text_dollar), static_cast<std::size_t>(end - text_dollar));
    flush();
}

void PosixConsole::set_video_mode() {
    if (!screen_) return;
    bytes("\x1b[H\x1b[2J", 7);
    next_cell_ = 0;
}

void PosixConsole::set_cursor(u8 row, u8 column) {
    if (!screen_) return;
    char seq[16];
    int n = std::snprintf(seq, sizeof seq, "\x1b[%u;%uH", row + 1u, column + 1u);
    bytes(seq, static_cast<std::size_t>(n));
    next_cell_ = row * 80 + column;
}

void PosixConsole::write_screen(u16 offset, u8 character) {
    if (!screen_ || offset % 2 != 0 || offset >= 4000) return;
    int cell = offset / 2;
    if (cell != next_cell_) set_cursor(static_cast<u8>(cell / 80), static_cast<u8>(cell % 80));
    char utf8[4];
    char32_t c = character == 0 ? U' ' : cp437_to_unicode(character);
    bytes(utf8, encode_utf8(c, utf8));
    next_cell_ = cell % 80 == 79 ? -1 : cell + 1;
}

}  // namespace vls
