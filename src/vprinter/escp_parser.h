// Splits an ESC/P byte stream into characters, control codes, commands with
// their arguments and graphics data. It keeps only the bytes of the command
// in hand (at most a few dozen), so any input streams through in constant
// memory; graphics data is handed on byte by byte. Commands this printer
// does not know are skipped by their argument lengths and reported.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vls::printer {

// Commands that were skipped or refused: the count and the first few.
struct Diagnostics {
    static constexpr int kKept = 5;
    long count = 0;
    std::vector<std::string> first;  // "ESC j 03 at byte 120"

    void add(std::string what, long offset);
};

class EscpHandler {
  public:
    virtual ~EscpHandler() = default;
    virtual void on_char(std::uint8_t c) = 0;     // a code to print from the character set
    virtual void on_control(std::uint8_t c) = 0;  // BS HT LF VT FF CR SO SI DC2 DC4 CAN
    // ESC cmd with its arguments, for every command with a fixed length.
    virtual void on_escape(std::uint8_t cmd, const std::uint8_t* args, int n) = 0;
    // A dot graphics command: its density (ESC * numbering, 0-7) and the
    // number of columns that follow, one byte each.
    virtual void on_graphics(int density, int columns) = 0;
    virtual void on_graphics_column(std::uint8_t bits) = 0;
    // A list command (ESC D tab stops): its values, without the ending NUL.
    virtual void on_list(std::uint8_t cmd, const std::uint8_t* values, int n) = 0;
};

class EscpParser {
  public:
    EscpParser(EscpHandler& handler, Diagnostics& diagnostics)
        : handler_(handler), diag_(diagnostics) {}

    void feed(const std::uint8_t* data, std::size_t n);
    // Ends the input; a command cut short is reported.
    void finish();
    long offset() const { return offset_; }  // bytes consumed so far
    void report(const std::string& what) { diag_.add(what, command_start_); }

  private:
    enum class State { kText, kEscape, kArgs, kGraphicsData, kSkip, kList };
    void byte(std::uint8_t b);
    void start_command(std::uint8_t cmd);
    void args_done();
    void skip_data(long bytes, const char* why);

    EscpHandler& handler_;
    Diagnostics& diag_;
    State state_ = State::kText;
    std::uint8_t cmd_ = 0;
    std::array<std::uint8_t, 40> args_{};
    int have_ = 0;        // argument bytes collected
    int need_ = 0;        // argument bytes wanted
    long remaining_ = 0;  // data bytes still to pass on or skip
    int list_max_ = 0;    // longest list before the NUL
    long offset_ = 0;
    long command_start_ = 0;
};

// "ESC j 03", "ESC ( c", "FS" - a readable name of a command and its bytes.
std::string describe_bytes(const std::uint8_t* bytes, int n);

}  // namespace vls::printer
