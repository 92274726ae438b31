// Continuous paper under the print head: the page being printed, the head's
// distance from the top of that sheet, and the cutting into sheets at the
// form length. Finished sheets go to a PageSink. A sheet whose form was ended
// by a form feed is sent even when blank; other blank sheets (paper moved by
// line feeds alone) are held back and sent only when a later sheet is, so
// the output never ends in paper that was merely fed through.
//
// The sheets need not begin where the printer's forms do: `top` puts the
// sheet's top edge that far below the head's first position (above it when
// negative). The printer still counts its forms from the first position, so
// a form feed moves to the next such top of form, wherever the sheet
// boundary lies; dots above the first sheet are off the paper.
#pragma once

#include <cstdint>
#include <vector>

#include "escpview/dot_page.h"

namespace vls::escpview {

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
    // The same for the paper's own page, which the sink may keep instead of
    // copying it: it then exchanges `dots` for a clear page of the same size
    // and leaves there what dots.scroll(length) would (DotPage::take_rest),
    // and returns true.
    virtual bool take(DotPage& dots, int number, int length) {
        page(dots, number, length);
        return false;
    }
};

class Paper {
  public:
    // The rows a dot may reach below the head: the head's eight pins span 22
    // rows, a character cell 24, double strike one more.
    static constexpr int kReach = 32;

    // `top` [1/216 in], within a form length either way.
    Paper(PaperSize size, PageSink& sink, int top = 0);

    DotPage& page() { return page_; }
    const DotPage& page() const { return page_; }
    int head_y() const { return head_y_; }  // [1/216 in] below the top of the sheet
    int form_length() const { return form_length_; }
    int pages_sent() const { return sent_; }
    // Sends at most `pages` sheets; those beyond are counted as refused.
    void set_page_limit(long pages) { limit_ = pages; }
    bool over_limit() const { return refused_ > 0; }

    // Strikes a dot `dy` rows below the head. Strikes wait in the line
    // buffer until the line is printed (print_line(), and every paper move),
    // so that a margin set in the middle of a line can drop them as the
    // printer does; a buffer of kLineStrikes is printed when full.
    void strike(int x, int dy, Ink ink) { hold({x, head_y_ + dy, 0, ink}); }
    // Strikes a head column of `pins` (bit 7 the top pin) with the top pin at the head.
    void strike_column(int x, std::uint8_t pins, Ink ink) {
        if (pins) hold({x, head_y_, pins, ink});
    }
    // Prints the line buffer.
    void print_line();
    // Drops the line buffer: its dots and the characters noted since it
    // was last printed.
    void drop_line();
    // Notes a character printed with its cell's top `dy` rows below the head.
    void mark_text(TextMark mark, int dy) {
        mark.y = head_y_ + dy;
        page_.add_text(mark);
    }
    // Moves the paper up by n/216 inch (n >= 0), finishing every page the
    // head leaves.
    void feed(long n);
    // Moves to the printer's next top of form; the sheet of the form it ends
    // is sent even if blank.
    void form_feed();
    // Sets the form length, counted from the top of the current page.
    void set_form_length(int rows);
    // The same for a length that need not be whole rows ([fine units] of
    // base/paper_units.h): sheet k from here is cut at k x the length,
    // rounded for each sheet, so that the sheets do not drift.
    void set_exact_length(std::int64_t fine);
    // Sends the last sheet if it holds dots or was fed out; the blank paper
    // after it is dropped.
    void finish();

    static constexpr std::size_t kLineStrikes = 1 << 18;

  private:
    struct Strike {
        int x;              // [1/720 in]
        int y;              // [1/216 in] below the sheet's top
        std::uint8_t pins;  // a head column, or 0 for one dot
        Ink ink;
    };
    void hold(const Strike& s) {
        if (line_.size() >= kLineStrikes) print_line();
        line_.push_back(s);
    }

    void next_page();
    void send_page();
    void next_length();
    void show_through(long sheet);

    PageSink& sink_;
    int form_length_;
    DotPage page_;
    int top_;                    // [1/216 in] of the sheet's top edge below the first position
    int head_y_ = 0;             // [1/216 in] below the sheet's top; negative above sheet 1
    int sent_ = 0;               // sheets sent
    long blank_pages_ = 0;       // finished blank sheets not yet sent
    bool show_current_ = false;  // a form feed ended a form on this sheet
    long limit_ = 1L << 40;      // sheets that may be sent
    long refused_ = 0;           // sheets beyond the limit
    std::int64_t exact_ = 0;     // [fine units] the exact form length, or 0
    long exact_from_ = 0;        // sheets that ended before it was set
    DotPage blank_;
    std::vector<Strike> line_;   // the line buffer
    std::size_t line_text_ = 0;  // characters noted before the line buffer's
};

}  // namespace vls::escpview
