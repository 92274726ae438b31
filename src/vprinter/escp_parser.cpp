/*
 * Runs a state machine over the stream one byte at a time, so a command may be split anywhere
 * between two calls of feed. ESC leads through kEscape to start_command, which sets how many
 * argument bytes to collect; args_done then calls the handler or moves on to a data state. Data
 * that cannot be printed is counted off in kSkip and entered in the diagnostics. finish must
 * follow the last feed, since it is what notices a command left incomplete.
 */
#include "vprinter/escp_parser.h"

#include <cstdio>

namespace vls::printer {

namespace {

constexpr std::uint8_t kEsc = 0x1B;

// Argument bytes of the fixed-length ESC commands; -1 marks the others.
constexpr std::array<signed char, 128> make_lengths() {
    std::array<signed char, 128> t{};
    // Whatever stays at -1, such as a command with data or a list, goes to the switch in
    // start_command.
    for (auto& v : t) v = -1;
    for (char c : "@EFGHMPT012456789<=>#Og") t[static_cast<unsigned char>(c)] = 0;
    t[0x0E] = t[0x0F] = 0;
    for (char c : "3AJlQNWS-prUsxkRtI! aij/wq%+m") t[static_cast<unsigned char>(c)] = 1;
    t[0x19] = 1;
    for (char c : "$\\ef?c") t[static_cast<unsigned char>(c)] = 2;
    for (char c : ":X") t[static_cast<unsigned char>(c)] = 3;
    t[0] = -1;  // the NUL ending the string literals above
    return t;
}
constexpr std::array<signed char, 128> kLengths = make_lengths();

// Bytes of one column for each ESC * density.
int bytes_per_column(int m) {
    if (m >= 0 && m <= 7) return 1;
    if (m == 32 || m == 33 || m == 38 || m == 39 || m == 40) return 3;  // 24-pin
    if (m >= 71 && m <= 73) return 6;                                   // 48-pin
    return 0;
}

}  // namespace

void Diagnostics::add(std::string what, long offset) {
    // The count keeps rising after the list is full, so a caller can tell that messages were
    // dropped.
    ++count;
    if (static_cast<int>(first.size()) < kKept)
        first.push_back(std::move(what) + " at byte " + std::to_string(offset));
}

// The bytes 1B 6A 03 give "ESC j 03": only the byte right after a leading ESC is shown as a
// character. 1B 7F gives "ESC 7F", as 7F is not printable.
std::string describe_bytes(const std::uint8_t* bytes, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += ' ';
        const std::uint8_t b = bytes[i];
        if (b == kEsc) {
            s += "ESC";
        } else if (i == 1 && bytes[0] == kEsc && b > 0x20 && b < 0x7F) {
            s += static_cast<char>(b);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", b);
            s += hex;
        }
    }
    return s;
}

void EscpParser::feed(const std::uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        byte(data[i]);
        // Moves on only after byte has returned, so that command_start_ gets the position of the
        // byte in hand.
        ++offset_;
    }
}

void EscpParser::finish() {
    if (state_ != State::kText) {
        // In kEscape cmd_ still holds the previous command, so only the ESC is named.
        const std::uint8_t head[2] = {kEsc, cmd_};
        diag_.add("incomplete " + describe_bytes(head, state_ == State::kEscape ? 1 : 2) +
                      " at the end of the input, from byte",
                  command_start_);
        // Graphics cut short keep the columns that arrived.
        state_ = State::kText;
    }
}

// Reports the command with at most six of its arguments, then passes over the data. Zero bytes
// must lead straight back to text, because kSkip swallows a byte before it checks the count.
void EscpParser::skip_data(long bytes, const char* why) {
    std::uint8_t head[8] = {kEsc, cmd_};
    int n = 2;
    for (int i = 0; i < have_ && n < 8; ++i) head[n++] = args_[i];
    diag_.add(describe_bytes(head, n) + why, command_start_);
    remaining_ = bytes;
    state_ = remaining_ > 0 ? State::kSkip : State::kText;
}

void EscpParser::start_command(std::uint8_t cmd) {
    cmd_ = cmd;
    have_ = 0;
    // Codes from 128 up would index past the table.
    const int fixed = cmd < 128 ? kLengths[cmd] : -1;
    if (fixed >= 0) {
        need_ = fixed;
    } else {
        switch (cmd) {
            case 'K':
            case 'L':
            case 'Y':
            case 'Z':
            case 'C':
            case 'b':
                need_ = cmd == 'b' || cmd == 'C' ? 1 : 2;
                break;
            case '*':
            case '^':
            case '&':
            case '(':
                need_ = 3;
                break;
            case '.':
                need_ = 6;
                break;
            case 'D':
            case 'B':
                list_max_ = cmd == 'D' ? 32 : 16;
                state_ = State::kList;
                return;
            default: {
                const std::uint8_t bytes[2] = {kEsc, cmd};
                diag_.add("unknown command " + describe_bytes(bytes, 2), command_start_);
                state_ = State::kText;
                return;
            }
        }
    }
    state_ = State::kArgs;
    // With no arguments there is nothing to wait for; kArgs would take the next character as one.
    if (need_ == 0) args_done();
}

void EscpParser::args_done() {
    // Text is the default way out; cases that expect more bytes set their own state after this.
    state_ = State::kText;
    // Counts come low byte first: 2C 01 is 300.
    const auto n16 = [&](int i) { return long(args_[i]) | long(args_[i + 1]) << 8; };
    switch (cmd_) {
        case 'C':
            if (have_ == 1 && args_[0] == 0) {  // ESC C 0 n: the length in inches
                // The zero stays in args_, so the next call arrives with have_ == 2 and passes
                // both bytes to the handler.
                need_ = 2;
                state_ = State::kArgs;
                return;
            }
            handler_.on_escape(cmd_, args_.data(), have_);
            return;
        case 'b':  // ESC b n: a channel number, then a list of vertical tabs
            // The channel already sits in args_[0], which leaves room for 16 tabs. Reading it as
            // an argument keeps channel 0 from ending the list.
            list_max_ = 17;
            state_ = State::kList;
            return;
        case 'K':
        case 'L':
        case 'Y':
        case 'Z':
            remaining_ = n16(0);
            handler_.on_graphics(cmd_, static_cast<int>(remaining_));
            if (remaining_ > 0) state_ = State::kGraphicsData;
            return;
        case '*': {
            const long columns = n16(1);
            // Density 33 with 16 columns skips 16 * 3 = 48 bytes; an unknown density is taken as
            // one byte a column.
            const int per = bytes_per_column(args_[0]);
            if (per == 1) {
                remaining_ = columns;
                handler_.on_graphics(args_[0], static_cast<int>(columns));
                if (remaining_ > 0) state_ = State::kGraphicsData;
            } else if (per > 1) {
                skip_data(columns * per, ": graphics for another head skipped");
            } else {
                skip_data(columns, ": unknown density, data skipped");
            }
            return;
        }
        case '^':  // 9-pin graphics, two bytes a column
            skip_data(n16(1) * 2, ": 9-pin graphics skipped");
            return;
        case '&': {  // user characters n to m: an attribute byte and 11 columns each
            // 'A' to 'C' is 3 characters, so 36 bytes; a reversed range skips nothing.
            const long chars = args_[2] >= args_[1] ? args_[2] - args_[1] + 1 : 0;
            skip_data(chars * 12, ": user-defined characters skipped");
            return;
        }
        case '(':
            skip_data(n16(1), ": extended command skipped");
            return;
        case '.': {  // raster graphics: m rows of n dots
            // Rows fill whole bytes: 10 dots take 2 bytes, so 24 such rows skip 48.
            const long row_bytes = (n16(4) + 7) / 8;
            skip_data(row_bytes * args_[3], ": raster graphics skipped");
            return;
        }
        default:
            handler_.on_escape(cmd_, args_.data(), have_);
            return;
    }
}

void EscpParser::byte(std::uint8_t b) {
    switch (state_) {
        case State::kText:
            command_start_ = offset_;
            if (b == kEsc) {
                state_ = State::kEscape;
            } else if (b >= 0x20) {
                handler_.on_char(b);
            } else {
                handler_.on_control(b);
            }
            return;
        case State::kEscape:
            start_command(b);
            return;
        case State::kArgs:
            args_[have_++] = b;
            if (have_ >= need_) args_done();
            return;
        case State::kGraphicsData:
            handler_.on_graphics_column(b);
            if (--remaining_ <= 0) state_ = State::kText;
            return;
        case State::kSkip:
            if (--remaining_ <= 0) state_ = State::kText;
            return;
        case State::kList:
            if (b == 0 || have_ >= list_max_) {
                // A list longer than the printer holds ends at its capacity.
                if (cmd_ == 'D') handler_.on_list(cmd_, args_.data(), have_);
                state_ = State::kText;
                // The byte beyond the capacity belongs to what follows the list, so it is parsed
                // again as text.
                if (b != 0) byte(b);
                return;
            }
            args_[have_++] = b;
            return;
    }
}

}  // namespace vls::printer
