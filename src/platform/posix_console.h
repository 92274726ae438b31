// The console and the text screen on Linux: console text on one stream,
// shown on a terminal as PC glyphs, and the text screen drawn on the
// terminal with cursor moves when it is one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "base/int16.h"

namespace vls {

class PosixConsole {
  public:
    // Console text goes to `fd`; `screen` draws the text screen on it.
    PosixConsole(int fd, bool screen);

    void output(u8 c);
    void string(const u8* text_dollar);
    // Told before console text is written, with its last byte: a line that
    // stands on the same terminal (the progress line) makes way for it.
    using BeforeText = std::function<void(u8 last)>;
    void set_before_text(BeforeText before) { before_ = std::move(before); }
    // Writes out held-back bytes and, on a terminal, ends the last line.
    void finish();

    void set_video_mode();
    void set_cursor(u8 row, u8 column);
    void write_screen(u16 offset, u8 character);

    // Writes out held-back bytes (before a key wait).
    void flush();
    // After a key wait. A terminal's screen is cleared next; any other
    // console keeps what it got, so a prompt there gets its line end and
    // the next message starts a line of its own.
    void after_key_wait();

  private:
    void bytes(const char* data, std::size_t size);

    int fd_;
    bool tty_;     // the console is a terminal
    bool screen_;  // the screen is drawn on the terminal
    std::string buf_;
    char last_ = '\n';    // the last byte written
    int next_cell_ = -1;  // screen cell the terminal cursor stands at
    BeforeText before_;
};

}  // namespace vls
