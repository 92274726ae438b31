// Reads an 8-pin ESC/P stream byte by byte and tells the text (characters
// and control codes such as LF and FF) from the commands: an ESC, its code,
// its argument bytes and the data that follows them (graphics columns,
// lists). A stream may arrive in pieces cut anywhere: the walk goes on
// where the last piece ended.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vls::cups {

// What a byte of the stream is.
enum class EscpByte : std::uint8_t {
    text,      // outside every command
    escape,    // the ESC that begins a command
    code,      // the command's code, the byte after ESC
    argument,  // one of the command's argument bytes
    data,      // graphics columns or list values after the arguments
};

class EscpWalk {
  public:
    EscpByte step(unsigned char b);
    // The code of the command being read, or last read.
    unsigned char command() const { return command_; }

  private:
    enum class State : std::uint8_t { text, code, arguments, data, list };
    void arguments_read();

    State state_ = State::text;
    unsigned char command_ = 0;
    std::array<unsigned char, 6> args_{};  // the argument bytes read so far
    std::size_t have_ = 0;                 // how many of them
    std::size_t want_ = 0;                 // how many the command takes
    std::size_t remaining_ = 0;            // data bytes still to come, or list values
};

}  // namespace vls::cups
