/*
 * Runs a state machine one byte at a time: feed() hands each byte to byte(), which acts on the
 * current state and keeps everything in members, so a command may be split across calls anywhere.
 * An ESC leads to start_command(), then to args_done() once the fixed arguments are in, where the
 * tail picks the next state. The handler hears a graphics command before its columns. finish()
 * must follow the last feed(), or a command cut short goes unreported.
 */
#include "escpview/escp_parser.h"

#include <algorithm>
#include <cstdio>

namespace vls::escpview {

namespace {
constexpr std::uint8_t kEsc = 0x1B;
}  // namespace

void Diagnostics::add(const std::string& what, long offset, const char* why) {
    // Counted even when the line is not kept, so count can exceed first.size().
    ++count;
    if (static_cast<int>(first.size()) >= kKept) return;
    std::string line = what + " at byte " + std::to_string(offset);
    if (why) line += std::string(": ") + why;
    first.push_back(std::move(line));
}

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
        // Raised only after byte(), which therefore sees the index of the byte in hand, counted
        // across feeds.
        ++offset_;
    }
}

void EscpParser::finish() {
    if (state_ != State::kText) {
        // After a lone ESC, code_ still holds an earlier command's code, so only the ESC is named.
        const std::uint8_t head[2] = {kEsc, code_};
        diag_.add(describe_bytes(head, state_ == State::kEscape ? 1 : 2), command_start_,
                  "cut short by the end of the input");
        // Graphics cut short keep the columns that arrived.
        state_ = State::kText;
    }
}

void EscpParser::skip_data(long bytes, const char* why) {
    std::uint8_t head[8] = {kEsc, code_};
    int n = 2;
    for (int i = 0; i < have_ && n < 8; ++i) head[n++] = args_[i];
    diag_.add(describe_bytes(head, n), command_start_, why);
    remaining_ = bytes;
    // kSkip consumes a byte before it tests the count, so a count of zero must go straight to text
    // or the next character would be lost.
    state_ = remaining_ > 0 ? State::kSkip : State::kText;
}

void EscpParser::start_command(std::uint8_t code) {
    code_ = code;
    cmd_ = find_escape(code);
    if (!cmd_) {
        const std::uint8_t bytes[2] = {kEsc, code};
        diag_.add("unknown command " + describe_bytes(bytes, 2), command_start_);
        state_ = State::kText;
        return;
    }
    have_ = 0;
    need_ = cmd_->args;
    state_ = State::kArgs;
    if (need_ == 0) args_done();
}

void EscpParser::args_done() {
    state_ = State::kText;
    const EscTail tail = cmd_->tail ? cmd_->tail(args_.data(), have_) : EscTail{};
    switch (tail.kind) {
        case EscTail::kNone:
            handler_.on_escape(*cmd_, args_.data(), have_);
            return;
        case EscTail::kMoreArgs:
            // Once these are in, the tail is asked again; the cap at the size of args_ ends that,
            // since a full buffer runs the command.
            need_ = std::min(have_ + int(tail.count), int(args_.size()));
            state_ = need_ > have_ ? State::kArgs : State::kText;
            if (state_ == State::kText) handler_.on_escape(*cmd_, args_.data(), have_);
            return;
        case EscTail::kColumns:
            handler_.on_escape(*cmd_, args_.data(), have_);
            remaining_ = tail.count;
            if (remaining_ > 0) state_ = State::kGraphicsData;
            return;
        case EscTail::kSkip:
            skip_data(tail.count, tail.why);
            return;
        case EscTail::kList:
            list_end_ = std::min(have_ + int(tail.count), int(args_.size()));
            state_ = State::kList;
            return;
    }
}

void EscpParser::byte(std::uint8_t b) {
    switch (state_) {
        case State::kText:
            // Not touched in the other states, so reports give the offset of the ESC, not of a
            // later byte.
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
            if (b == 0 || have_ >= list_end_) {
                // A list longer than the printer holds ends at its capacity.
                state_ = State::kText;
                handler_.on_escape(*cmd_, args_.data(), have_);
                // With room for 32 values, a 33rd byte 07 ends the list and is then handled as a
                // control code; the state is already kText, so this recurses only once.
                if (b != 0) byte(b);
                return;
            }
            args_[have_++] = b;
            return;
    }
}

}  // namespace vls::escpview
