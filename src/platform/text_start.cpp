#include "platform/text_start.h"

namespace vls {

namespace {

constexpr u8 kCr = '\r', kLf = '\n', kEof = 0x1A;
constexpr int kLineMax = 249;  // the driver splits a line at this many characters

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
    stored_ = 0;
}

void TextStart::put_commands(std::vector<u8>& out) {
    out.insert(out.end(), commands_.begin(), commands_.end());
    state_ = State::done;
}

void TextStart::release(std::vector<u8>& out) {
    out.insert(out.end(), held_.begin(), held_.end());
    held_.clear();
}

bool TextStart::ends_line(u8 c) {
    if (c == kLf || ++stored_ == kLineMax) {
        stored_ = 0;
        return true;
    }
    return false;
}

void TextStart::feed(const u8* data, std::size_t n, std::vector<u8>& out) {
    for (std::size_t i = 0; i < n; ++i) {
        const u8 c = data[i];
        if (state_ == State::done) {
            out.insert(out.end(), data + i, data + n);
            return;
        }
        if (is_dropped(c)) {
            (state_ == State::skip_line ? out : held_).push_back(c);
            continue;
        }
        if (c == kEof) {
            // The driver reads no further: a line begun before it is
            // handed on (with an LF added), so it is the first line if
            // nothing was; a held blank line gets nothing.
            if (state_ == State::first_line && stored_ > 0) put_commands(out);
            release(out);
            state_ = State::done;
            out.insert(out.end(), data + i, data + n);
            return;
        }
        switch (state_) {
            case State::done:
                break;
            case State::first_line: {
                // ".", any blanks, then "EN" in either case, as the formatter
                // recognises its switch, all within the driver's first line.
                held_.push_back(c);
                const bool ended = ends_line(c);
                if (matched_ == 0 && c == '.') {
                    matched_ = 1;
                } else if (matched_ == 1 && is_blank(c)) {
                } else if (matched_ == 1 && (c == 'E' || c == 'e')) {
                    matched_ = 2;
                } else if (matched_ == 2 && (c == 'N' || c == 'n')) {
                    release(out);
                    state_ = ended ? State::line_start : State::skip_line;
                    break;
                } else {
                    matched_ = -1;
                }
                if (matched_ < 0 || ended) {
                    put_commands(out);
                    release(out);
                }
                break;
            }
            case State::skip_line:
                out.push_back(c);
                if (ends_line(c)) state_ = State::line_start;
                break;
            case State::line_start:
                if (c == kLf) {
                    release(out);  // a blank line
                    out.push_back(c);
                    ends_line(c);
                    blanks_ = false;
                } else if (is_blank(c)) {
                    held_.push_back(c);
                    blanks_ = true;
                    if (ends_line(c)) {
                        release(out);  // a line of blanks, split
                        blanks_ = false;
                    }
                } else if (c == '.' && !blanks_) {
                    release(out);  // a dot command
                    out.push_back(c);
                    state_ = ends_line(c) ? State::line_start : State::skip_line;
                } else {
                    // The commands are never cut by the line split: where the
                    // blanks leave no room for them, they go in front.
                    if (stored_ + static_cast<int>(commands_.size()) >= kLineMax) {
                        put_commands(out);
                        release(out);
                    } else {
                        release(out);
                        put_commands(out);
                    }
                    out.push_back(c);
                }
                break;
        }
    }
}

void TextStart::finish(std::vector<u8>& out) {
    if (state_ == State::first_line && stored_ > 0) put_commands(out);
    release(out);
}

}  // namespace vls
