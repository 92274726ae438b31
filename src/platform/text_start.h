// Puts a few backslash commands (the job options --font, --cpi, --lpi ...)
// at the top of the input text, where they act before anything is printed:
// in front of the first line, or, when the text starts with a ".EN" line,
// in front of the first text line after it (behind that line's leading
// blanks), since a dot command must begin its line. Lines are counted as
// the job driver makes them: CR and NUL dropped, a line ends at LF or at its
// 249th character, and 1Ah ends the text. The text is read as it comes: at
// most the start of a line is held back.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/int16.h"

namespace vls {

class TextStart {
  public:
    // `commands`: code page 437 bytes such as "\\05\\>"; empty for none.
    explicit TextStart(std::string commands) : commands_(std::move(commands)) { reset(); }

    // Appends the next n bytes of the text to `out`, the commands where
    // they go.
    void feed(const u8* data, std::size_t n, std::vector<u8>& out);
    // At the end of the text. A text with no line to put the commands in
    // front of (empty, or only dot commands and blank lines) gets none.
    void finish(std::vector<u8>& out);
    // Back to the start of the text.
    void reset();

  private:
    enum class State {
        first_line,  // the start of the first line, held back: ".EN" or not
        skip_line,   // in a dot command or blank line after ".EN"
        line_start,  // the leading blanks of a line after ".EN", held back
        done,        // the commands are in, or the text has ended
    };
    void put_commands(std::vector<u8>& out);
    void release(std::vector<u8>& out);
    // Counts a byte the driver stores; true when it ends the driver's line.
    bool ends_line(u8 c);

    std::string commands_;
    State state_ = State::first_line;
    std::vector<u8> held_;
    int matched_ = 0;      // of ".", blanks, "E", "N" on the first line
    bool blanks_ = false;  // line_start: a blank or TAB is among the held bytes
    int stored_ = 0;       // characters of the driver's current line
};

}  // namespace vls
