#include "devices/escp_device.h"

#include <algorithm>
#include <array>

#include "devices/devices.h"

namespace vls {

namespace {

constexpr u8 kEsc = 0x1B;
constexpr u8 kSi = 0x0F;   // condensed
constexpr u8 kDc2 = 0x12;  // cancel condensed
constexpr u8 kCr = 0x0D;
constexpr u8 kLf = 0x0A;
constexpr u8 kFf = 0x0C;
constexpr std::int64_t kSixth = 36;  // [1/216 in], a line at 6 lines per inch

}  // namespace

void EscpDevice::time_out() {
    report_printer_time_out(console_);
    throw PrinterTimedOut{};
}

void EscpDevice::put(u8 b) {
    // Only a status of exactly 01h is a time-out; other bits (paper out,
    // I/O error) are not looked at.
    if (ports_.printer_output(port_, b) == kPrinterTimeOut) time_out();
}

void EscpDevice::put(const u8* data, std::size_t n) {
    // The platform stops at a byte that timed out.
    std::size_t sent = 0;
    if (ports_.printer_write(port_, data, n, sent) == kPrinterTimeOut) time_out();
}

void EscpDevice::esc(u8 command) {
    put(kEsc);
    put(command);
}

void EscpDevice::esc(u8 command, u8 n) {
    esc(command);
    put(n);
}

void EscpDevice::advance(u32 n) {
    if (paper_ != nullptr) return at(v_ + n);
    job_position_ += n;
    form_position_ = (form_position_ + n) % form_length_;
}

// The paper movement of a byte the program sends: a line feed at the line
// spacing, a form feed to the top of the next form (a whole form when the
// paper stands at one).
void EscpDevice::follow(u8 b) {
    if (b == kLf) {
        advance(spacing_);
    } else if (b == kFf) {
        job_position_ += form_length_ - form_position_;
        form_position_ = 0;
    }
}

void EscpDevice::emphasis(bool on) {
    esc(on ? 'E' : 'F');
}
void EscpDevice::underline(bool on) {
    esc('-', on ? 1 : 0);
}
void EscpDevice::double_width(bool on) {
    esc('W', on ? 1 : 0);
}
void EscpDevice::superscript() {
    esc('S', 0);
}
void EscpDevice::subscript() {
    esc('S', 1);
}
void EscpDevice::cancel_script() {
    esc('T');
}
void EscpDevice::pitch_10() {
    put(kDc2);
    esc('P');
}
void EscpDevice::pitch_12() {
    put(kDc2);
    esc('M');
}
void EscpDevice::pitch_17() {
    put(kSi);
}
void EscpDevice::proportional(bool on) {
    if (on) put(kDc2);
    esc('p', on ? 1 : 0);
}

void EscpDevice::text(u8 c) {
    if (paper_ != nullptr) return paper_text(c);
    follow(c);
    put(c);
}

void EscpDevice::colour(u8 n) {
    esc('r', n);
}

void EscpDevice::line_spacing(u8 n) {
    if (paper_ != nullptr && !started_) start_paper();
    spacing_ = n;
    esc('3', n);
}

void EscpDevice::line_spacing_8lpi() {
    spacing_ = 27;
    esc('0');
}

void EscpDevice::form_feed() {
    if (paper_ != nullptr) return paper_form_feed();
    follow(kFf);
    put(kFf);
}

void EscpDevice::raw(u8 c) {
    put(c);
}

void EscpDevice::graphics_pass(Density density, int blanks, int shift, const u8* data,
                               int columns) {
    if (paper_ != nullptr) {
        before_printing();
        if (!selected_) return;
        // The shift as blank columns in front: 1/240 inch each, or 1/120
        // inch at 120 dots per inch.
        const std::int64_t x =
            density == Density::k120 ? (paper_->shift_x + 1) / 2 : paper_->shift_x;
        const int more = static_cast<int>(std::min<std::int64_t>(x, 0xFFFF - columns));
        columns += more;
        shift += more;
    }
    // The head in one write, the data in another (a pass is up to 1920
    // bytes, sent as it lies in the band).
    std::array<u8, 1 + 80 + 4> head;
    std::size_t at = 0;
    head[at++] = kCr;
    for (int i = 0; i < blanks && at < 81; ++i) head[at++] = ' ';
    head[at++] = kEsc;
    head[at++] = static_cast<u8>(density);
    head[at++] = low8(columns);
    head[at++] = low8(columns >> 8);
    put(head.data(), at);
    for (int i = 0; i < shift; ++i) put(0);
    if (columns > shift) put(data, static_cast<std::size_t>(columns - shift));
}

void EscpDevice::feed(i16 n, u8 spacing) {
    if (paper_ != nullptr && !started_) start_paper();
    if (pages_) {
        // Fed where a printed line needs it (before_printing); the spacing
        // is the printer's state and is sent.
        at(v_ + n);
        carriage_owed_ = true;
        esc('3', spacing);
        spacing_ = spacing;
        return;
    }
    // n is at most 32767: 128 steps of 255, one of the rest, the restore.
    std::array<u8, 4 * 129 + 3> bytes;
    std::size_t at = 0;
    auto step = [&](u8 amount) {
        bytes[at++] = kEsc;
        bytes[at++] = '3';
        bytes[at++] = amount;
        bytes[at++] = kLf;
        advance(amount);
    };
    for (int q = n / 255; q > 0 && at + 4 <= 4 * 129; --q) step(0xFF);
    if (int r = n % 255; r != 0) step(low8(r));
    bytes[at++] = kEsc;
    bytes[at++] = '3';
    bytes[at++] = spacing;
    spacing_ = spacing;
    put(bytes.data(), at);
}

// The paper.

void EscpDevice::set_paper(const PaperOptions& paper, bool direct) {
    paper_ = &paper;
    direct_ = direct;
    length_ = paper.form_length.fine != 0 ? paper.form_length : inches(11);
    moves_ =
        paper.form_length.fine != 0 || paper.margins || paper.shift_x != 0 || paper.shift_y != 0;
    pages_ = !paper.pages.empty();
}

void EscpDevice::at(std::int64_t v) {
    v_ = v;
    job_position_ = static_cast<std::uint64_t>(v);
    form_position_ = static_cast<u32>(v - top(form_of(v)));
}

void EscpDevice::start_paper() {
    started_ = true;
    const std::int64_t fine = paper_->form_length.fine;
    // The printer takes its top of form where the paper stands when the
    // length is set: here, before anything is printed.
    if (fine != 0 && fine % kFinePerInch == 0) {
        esc('C', 0);
        put(static_cast<u8>(fine / kFinePerInch));
        told_ = true;
    } else if (fine != 0 && fine % (kSixth * kFinePer216) == 0 &&
               fine / (kSixth * kFinePer216) <= 127) {
        // In lines of 1/6 inch, set first: the spacing a previous job left
        // is not known.
        esc('2');
        esc('C', static_cast<u8>(fine / (kSixth * kFinePer216)));
        spacing_ = kSixth;
        told_ = true;
    }
}

void EscpDevice::feed_exactly(std::int64_t n) {
    for (; n > 0; n -= 255) esc('J', static_cast<u8>(std::min<std::int64_t>(n, 255)));
}

// A feed of the device's own, to a later position; it is sent at once
// unless forms are left out.
void EscpDevice::move_to(std::int64_t v) {
    if (v <= v_) return;
    if (!pages_) feed_exactly(v - v_);
    at(v);
}

// Places the line that rests at `rest` and advances `advance`: below the top
// margin of its form, or on the next form when it does not fit above the
// bottom margin (unless it is the form's first line, which would not fit on
// the next either). Positions on a form are taken less the shift, so the
// form's lines move down with it. Without a length, margins or shift the
// line stays where it is, and only its form is noted.
void EscpDevice::place_line(std::int64_t rest, std::int64_t advance) {
    if (!started_) start_paper();
    const PaperOptions& o = *paper_;
    const std::int64_t q = rest - o.shift_y;
    std::int64_t k = form_of(q), to = q;
    if (arrived_ >= 0) {
        k = arrived_;
        to = std::max(q, top(k) + o.top);
        arrived_ = -1;
    } else if (q < top(k) + o.top) {
        to = top(k) + o.top;
    } else if (q + advance > top(k + 1) - o.bottom && q > top(k) + o.top) {
        ++k;
        to = top(k) + o.top;
    }
    if (moves_)
        move_to(v_ + (to - q));
    else
        k = form_of(q);
    form_ = k;
    if (pages_ && page_ == 0) selected_ = o.pages.contains(k + 1);
}

void EscpDevice::line_starts(std::int64_t to_rest, std::int64_t advance) {
    if (paper_ != nullptr) place_line(v_ + to_rest, advance);
}

void EscpDevice::page_starts() {
    if (paper_ == nullptr || !pages_) return;
    // The page begins on the printer where the last printed one ended, or
    // where a left-out one would have begun; with a form length, on the
    // nearest top of form to that.
    std::int64_t p = page_p_;
    if (page_ == 0)
        p = selected_ ? top(paper_->pages.before(form_ + 1)) + (v_ - top(form_)) : p_;
    else if (selected_)
        p = page_p_ + (v_ - page_v_);
    if (paper_->form_length.fine != 0) p = top(form_of(p + length_.rounded() / 2));
    page_p_ = std::max(p, p_);
    page_v_ = v_;
    ++page_;
    selected_ = paper_->pages.contains(page_);
}

void EscpDevice::next_form(bool shifted) {
    if (paper_ == nullptr) {
        if (!at_top_of_form()) form_feed();
        return;
    }
    if (!started_) return;  // nothing sent: the paper has not moved
    const std::int64_t q = shifted ? v_ - paper_->shift_y : v_;
    const std::int64_t k = form_of(q);
    const std::int64_t t = top(k) == q ? q : top(k + 1);
    // A form feed goes to the printer's next top of form, the first beyond
    // the head: the one wanted when no other lies between.
    if (t > v_) to_top(t, form_of(v_) + 1 == form_of(t));
    arrived_ = form_of(t);
    line_pending_ = shift_pending_ = true;
}

// To the top of form t: by a form feed when the printer knows the form
// length and the form is the printer's next (`next`), else by exact feeds.
void EscpDevice::to_top(std::int64_t t, bool next) {
    if (told_ && !pages_ && next) {
        put(kFf);
        at(t);
    } else {
        move_to(t);
        carriage_owed_ = true;
    }
}

// Before a character or a pass: the line placed (direct mode), and with
// forms left out, the printer's paper fed to where this form's line lies.
void EscpDevice::before_printing() {
    if (!started_) start_paper();
    if (direct_ && line_pending_) {
        place_line(v_, spacing_);
        line_pending_ = false;
    }
    if (pages_) {
        if (!selected_) return;
        const std::int64_t target = page_ > 0
                                        ? page_p_ + (v_ - page_v_)
                                        : top(paper_->pages.before(form_ + 1)) + (v_ - top(form_));
        if (target > p_) {
            feed_exactly(target - p_);
            p_ = target;
        }
    }
    if (carriage_owed_) {
        put(kCr);
        carriage_owed_ = false;
    }
    if (direct_ && shift_pending_) {
        shift_pending_ = false;
        // ESC \ moves the head right in steps of 1/120 inch.
        const std::int64_t n = std::min<std::int64_t>((paper_->shift_x + 1) / 2, 32767);
        if (n > 0) {
            esc('\\', static_cast<u8>(n & 0xFF));
            put(static_cast<u8>(n >> 8));
        }
    }
}

void EscpDevice::paper_text(u8 c) {
    if (!started_) start_paper();
    if (c == kLf) {
        line_pending_ = shift_pending_ = true;
        if (!pages_) {
            advance(spacing_);
            put(c);
            return;
        }
        at(v_ + spacing_);
        carriage_owed_ = true;
        return;
    }
    if (c == kFf) return paper_form_feed();
    if (c == kCr) {
        put(c);
        carriage_owed_ = false;
        shift_pending_ = true;
        return;
    }
    // Other control characters (SI, DC2, BS, TAB ...) set the printer's
    // state; an ESC of the text is sent, with what follows it, as printing.
    if (c < 0x20 && c != kEsc) return put(c);
    before_printing();
    if (selected_) put(c);
}

// To the next top of form, also from a top of form.
void EscpDevice::paper_form_feed() {
    if (!started_) start_paper();
    const std::int64_t t = top(form_of(v_) + 1);
    to_top(t, true);
    arrived_ = form_of(t);
    line_pending_ = shift_pending_ = true;
}

void EscpDevice::flush() {
    if (ports_.printer_flush() == kPrinterTimeOut) time_out();
}

}  // namespace vls
