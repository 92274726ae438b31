#include "vprinter/paper.h"

#include <algorithm>

namespace vls::printer {

namespace {
// Form lengths from one row to 22 inches (the longest ESC C can set).
constexpr int kMaxForm = 22 * 216;
}  // namespace

Paper::Paper(PaperSize size, PageSink& sink)
    : sink_(sink),
      size_(size),
      form_length_(size.form_length),
      page_(size.width, kMaxForm + kReach),
      blank_(size.width, 1) {}

void Paper::send(const DotPage& dots) {
    for (; blank_pages_ > 0; --blank_pages_) sink_.page(blank_, ++sent_, form_length_);
    sink_.page(dots, ++sent_, form_length_);
}

void Paper::next_page() {
    if (page_.empty()) {
        ++blank_pages_;
    } else {
        send(page_);
    }
    page_.scroll(form_length_);
}

void Paper::feed(long n) {
    if (n <= 0) return;
    // Whole blank pages are counted, not scrolled one by one.
    while (head_y_ + n >= form_length_) {
        n -= form_length_ - head_y_;
        head_y_ = 0;
        next_page();
        if (page_.empty() && n >= form_length_) {
            blank_pages_ += n / form_length_;
            n %= form_length_;
        }
    }
    head_y_ += int(n);
}

void Paper::form_feed() {
    next_page();
    head_y_ = 0;
}

void Paper::set_form_length(int rows) {
    form_length_ = std::clamp(rows, 1, kMaxForm);
    // A head already beyond the new end of form is on a later page.
    while (head_y_ >= form_length_) {
        head_y_ -= form_length_;
        next_page();
    }
}

void Paper::finish() {
    // Dots that ran over the end of the form make one more page.
    while (!page_.empty()) {
        send(page_);
        page_.scroll(form_length_);
    }
    blank_pages_ = 0;
    head_y_ = 0;
}

}  // namespace vls::printer
