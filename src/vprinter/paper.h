// Continuous paper under the print head: the page being printed, the head's
// distance from its top of form, and the cutting into pages at the form
// length. Finished pages go to a PageSink; pages without a dot are held back
// and sent only when a printed page follows, so the output never ends in
// empty pages.
#pragma once

#include "vprinter/dot_page.h"

namespace vls::printer {

struct PaperSize {
    int width;        // [1/720 in]
    int form_length;  // [1/216 in], the default form length
};

inline constexpr PaperSize kLetter{8 * 720 + 360, 11 * 216};
// 210 x 297 mm, rounded to the units.
inline constexpr PaperSize kA4{5953, 2526};

class PageSink {
  public:
    virtual ~PageSink() = default;
    // Page `number` counts from 1 and is `length` rows long; only its rows
    // 0 to length - 1 belong to it. A blank page comes as a page without dots.
    virtual void page(const DotPage& dots, int number, int length) = 0;
};

class Paper {
  public:
    // The rows a dot may reach below the head: the head's eight pins span 22
    // rows, a character cell 24, double strike one more.
    static constexpr int kReach = 32;

    Paper(PaperSize size, PageSink& sink);

    DotPage& page() { return page_; }
    const DotPage& page() const { return page_; }
    int head_y() const { return head_y_; }  // [1/216 in] below the top of form
    int form_length() const { return form_length_; }
    int pages_sent() const { return sent_; }

    // Strikes a dot `dy` rows below the head.
    void strike(int x, int dy, Ink ink) { page_.set(x, head_y_ + dy, ink); }
    // Notes a character printed with its cell's top `dy` rows below the head.
    void mark_text(TextMark mark, int dy) {
        mark.y = head_y_ + dy;
        page_.add_text(mark);
    }
    // Moves the paper up by n/216 inch (n >= 0), finishing every page the
    // head leaves.
    void feed(long n);
    // Moves to the top of the next form.
    void form_feed();
    // Sets the form length, counted from the top of the current page.
    void set_form_length(int rows);
    // Sends the last page if it holds dots; trailing blank pages are dropped.
    void finish();

  private:
    void next_page();
    void send(const DotPage& dots);

    PageSink& sink_;
    PaperSize size_;
    int form_length_;
    DotPage page_;
    int head_y_ = 0;
    int sent_ = 0;
    long blank_pages_ = 0;  // finished blank pages not yet sent
    DotPage blank_;
};

}  // namespace vls::printer
