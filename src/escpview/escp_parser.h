// Splits an ESC/P byte stream into characters, control codes, commands with
// their arguments and graphics data. It keeps only the bytes of the command
// in hand (at most a few dozen), so any input streams through in constant
// memory; graphics data is handed on byte by byte. The lengths come from the
// command table (escp_commands.h); commands this printer does not know are
// reported, and data it cannot print is skipped by its length and reported.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "escpview/escp_commands.h"

namespace vls::escpview {

// Commands that were skipped or refused: the count and the first few.
struct Diagnostics {
    static constexpr int kKept = 5;
    long count = 0;
    std::vector<std::string> first;  // "ESC j 03 at byte 120: not supported, ignored"

    // `what` names the command, `why` (if any) what became of it.
    void add(const std::string& what, long offset, const char* why = nullptr);
};

class EscpHandler {
  public:
    virtual ~EscpHandler() = default;
    virtual void on_char(std::uint8_t c) = 0;     // a code to print from the character set
    virtual void on_control(std::uint8_t c) = 0;  // BS HT LF VT FF CR SO SI DC2 DC4 CAN
    // An ESC command with its arguments; a list command's values follow its
    // fixed arguments, without the ending NUL. Not called for commands whose
    // data is skipped.
    virtual void on_escape(const EscCommand& cmd, const std::uint8_t* args, int n) = 0;
    // The columns of a graphics command, after its on_escape.
    virtual void on_graphics_column(std::uint8_t bits) = 0;
};

class EscpParser {
  public:
    EscpParser(EscpHandler& handler, Diagnostics& diagnostics)
        : handler_(handler), diag_(diagnostics) {}

    void feed(const std::uint8_t* data, std::size_t n);
    // Ends the input; a command cut short is reported.
    void finish();
    long offset() const { return offset_; }  // bytes consumed so far
    // Reports the command in hand.
    void report(const std::string& what, const char* why = nullptr) {
        diag_.add(what, command_start_, why);
    }

  private:
    enum class State { kText, kEscape, kArgs, kGraphicsData, kSkip, kList };
    void byte(std::uint8_t b);
    void start_command(std::uint8_t code);
    void args_done();
    void skip_data(long bytes, const char* why);

    EscpHandler& handler_;
    Diagnostics& diag_;
    State state_ = State::kText;
    std::uint8_t code_ = 0;
    const EscCommand* cmd_ = nullptr;
    std::array<std::uint8_t, 40> args_{};
    int have_ = 0;        // argument bytes collected
    int need_ = 0;        // argument bytes wanted
    long remaining_ = 0;  // data bytes still to pass on or skip
    int list_end_ = 0;    // argument bytes a list may fill before its NUL
    long offset_ = 0;
    long command_start_ = 0;
};

// "ESC j 03", "ESC ( c", "FS" - a readable name of a command and its bytes.
std::string describe_bytes(const std::uint8_t* bytes, int n);

}  // namespace vls::escpview
