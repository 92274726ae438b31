#include "escpview/paper.h"

#include <algorithm>

#include "base/paper_units.h"

namespace vls::escpview {

namespace {
// Form lengths from one row to 22 inches (the longest ESC C can set).
constexpr int kMaxForm = 22 * 216;
}  // namespace

Paper::Paper(PaperSize size, PageSink& sink, int top)
    : sink_(sink),
      form_length_(size.form_length),
      page_(size.width, kMaxForm + kReach),
      top_(std::clamp(top, -size.form_length, size.form_length)),
      head_y_(-top_),
      blank_(size.width, 1) {}

// Sends the current page and starts the next.
void Paper::send_page() {
    show_through(long(sent_) + blank_pages_ - 1);
    if (sent_ >= limit_) {
        ++refused_;
    } else if (sink_.take(page_, ++sent_, form_length_)) {
        return;  // the sink left the next page
    }
    page_.scroll(form_length_);
}

// Sends the held-back blank sheets up to number `sheet` (counted from 0).
void Paper::show_through(long sheet) {
    for (; blank_pages_ > 0 && sent_ <= sheet; --blank_pages_) {
        if (sent_ >= limit_) {
            refused_ += blank_pages_;
            blank_pages_ = 0;
            return;
        }
        sink_.page(blank_, ++sent_, form_length_);
    }
}

void Paper::next_page() {
    if (page_.empty() && !show_current_) {
        ++blank_pages_;
        page_.scroll(form_length_);
    } else {
        send_page();
    }
    show_current_ = false;
    next_length();
}

// With an exact length, the length of the sheet that now begins.
void Paper::next_length() {
    if (exact_ == 0) return;
    const long k = long(sent_) + blank_pages_ + refused_ - exact_from_;
    const PaperLength length{exact_};
    form_length_ = std::clamp(int(form_top(length, k + 1) - form_top(length, k)), 1, kMaxForm);
}

void Paper::set_exact_length(std::int64_t fine) {
    set_form_length(int(PaperLength{fine}.rounded()));
    exact_ = fine;
    exact_from_ = long(sent_) + blank_pages_ + refused_;
    next_length();
}

void Paper::print_line() {
    for (const Strike& s : line_) {
        if (s.pins)
            page_.set_column(s.x, s.y, s.pins, s.ink);
        else
            page_.set(s.x, s.y, s.ink);
    }
    line_.clear();
    line_text_ = page_.text().size();
}

void Paper::drop_line() {
    line_.clear();
    page_.truncate_text(line_text_);
}

void Paper::feed(long n) {
    print_line();
    struct Noted {  // the characters noted so far stay, wherever they move
        Paper& p;
        ~Noted() { p.line_text_ = p.page_.text().size(); }
    } noted{*this};
    if (n <= 0) return;
    // Whole blank pages are counted, not scrolled one by one.
    while (head_y_ + n >= form_length_) {
        n -= form_length_ - head_y_;
        head_y_ = 0;
        next_page();
        if (page_.empty() && n >= form_length_ && exact_ == 0) {
            blank_pages_ += n / form_length_;
            n %= form_length_;
        }
    }
    head_y_ += int(n);
}

void Paper::form_feed() {
    const int length = form_length_;
    const int form_y = ((head_y_ + top_) % length + length) % length;  // below the top of form
    // The form ended is shown on the sheet that holds its middle.
    const long middle = long(head_y_) - form_y + length / 2;
    const long sheet = long(sent_) + blank_pages_ + (middle < 0 ? -1 : middle / length);
    feed(length - form_y);
    if (sheet >= long(sent_) + blank_pages_) {
        show_current_ = true;
    } else {
        show_through(sheet);
    }
}

void Paper::set_form_length(int rows) {
    exact_ = 0;
    form_length_ = std::clamp(rows, 1, kMaxForm);
    // A head already beyond the new end of form is on a later page.
    while (head_y_ >= form_length_) {
        head_y_ -= form_length_;
        next_page();
    }
}

void Paper::finish() {
    print_line();
    // Dots that ran over the end of the form make one more page.
    while (!page_.empty() || show_current_) {
        send_page();
        show_current_ = false;
    }
    blank_pages_ = 0;
    head_y_ = -top_;
}

}  // namespace vls::escpview
