#include "platform/text_start.h"

namespace vls {

namespace {

constexpr u8 kCr = '\r', kLf = '\n';

// Bytes the job driver drops as it reads: they are not part of a line.
bool is_dropped(u8 c) {
    return c == kCr || c == 0;
}

bool is_blank(u8 c) {
    return c == ' ' || c == '\t';
}

}  // namespace

void TextStart::reset() {
    state_ = commands_.empty() ? State::done : State::first_line;
    held_.clear();
    matched_ = 0;
    blanks_ = false;
}

void TextStart::put_commands(std::vector<u8>& out) {
    out.insert(out.end(), commands_.begin(), commands_.end());
    state_ = State::done;
}

void TextStart::release(std::vector<u8>& out) {
    out.insert(out.end(), held_.begin(), held_.end());
    held_.clear();
}

void TextStart::feed(const u8* data, std::size_t n, std::vector<u8>& out) {
    for (std::size_t i = 0; i < n; ++i) {
        const u8 c = data[i];
        switch (state_) {
            case State::done:
                out.insert(out.end(), data + i, data + n);
                return;
            case State::first_line: {
                // ".", any blanks, then "EN" in either case, as the formatter
                // recognises its switch.
                held_.push_back(c);
                if (is_dropped(c)) break;
                if (matched_ == 0 && c == '.') {
                    matched_ = 1;
                } else if (matched_ == 1 && is_blank(c)) {
                } else if (matched_ == 1 && (c == 'E' || c == 'e')) {
                    matched_ = 2;
                } else if (matched_ == 2 && (c == 'N' || c == 'n')) {
                    state_ = State::skip_line;
                    release(out);
                } else {
                    put_commands(out);
                    release(out);
                }
                break;
            }
            case State::skip_line:
                out.push_back(c);
                if (c == kLf) state_ = State::line_start;
                break;
            case State::line_start:
                if (c == kLf) {
                    release(out);  // a blank line
                    out.push_back(c);
                    blanks_ = false;
                } else if (is_blank(c) || is_dropped(c)) {
                    held_.push_back(c);
                    blanks_ |= is_blank(c);
                } else if (c == '.' && !blanks_) {
                    release(out);  // a dot command
                    out.push_back(c);
                    state_ = State::skip_line;
                } else {
                    release(out);
                    put_commands(out);
                    out.push_back(c);
                }
                break;
        }
    }
}

void TextStart::finish(std::vector<u8>& out) {
    if (state_ == State::first_line && !held_.empty()) put_commands(out);
    release(out);
}

}  // namespace vls
