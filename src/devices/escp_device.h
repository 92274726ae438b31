// The ESC/P printer as the program drives it. Every byte the program sends
// to the printer goes out through one of the operations below, over the
// platform's printer port; the device follows the paper as it writes, so
// the layers above ask it where the paper stands instead of reading the
// stream again.
//
// Given a paper (set_paper: a form length, margins, a shift, forms to
// print), the device also places what it writes on the forms:
// - the top of form k lies at k x the form length from the first, rounded
//   for each form from its exact place (base/paper_units.h); the printer is
//   told a length of whole inches or sixths of an inch (ESC C) and goes to
//   the next form by form feed; any other length is fed exactly (ESC J);
// - a line that starts in a form's top margin starts below it, and one that
//   does not fit above the bottom margin starts below the next form's top
//   margin (graphics lines are announced by line_starts; in direct mode a
//   line starts with its first character after a line feed);
// - the shift puts blank columns in front of every pass, ESC \ (1/120 in)
//   in front of every direct-mode line, and moves every form's lines down;
// - of forms not in the list nothing that prints or feeds is sent, while
//   what sets the printer's state (spacing, emphasis, colour ...) is, and
//   the paper is fed exactly to where each printed line lies on its form.
// Without a paper the bytes are the program's own, as they always were.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/int16.h"
#include "devices/print_options.h"
#include "platform/platform.h"

namespace vls {

// Thrown by the device once it has written the time-out message: the run
// ends with status 1.
struct PrinterTimedOut {};

// 11 inches in 1/216 inch, the unit of the printer's line spacing.
inline constexpr u32 kDefaultFormLength = 11 * 216;

class EscpDevice {
  public:
    // port: 0, 1, 2 for LPT1, LPT2, LPT3; read at every write, so that the
    // job may choose it after the device is made.
    // The time-out message goes to `console`.
    EscpDevice(PrinterPorts& ports, Console& console, const u16& port)
        : ports_(ports), console_(console), port_(port) {}
    EscpDevice(const EscpDevice&) = delete;
    EscpDevice& operator=(const EscpDevice&) = delete;

    // The printer's own characters (direct mode).
    void emphasis(bool on);      // ESC E, ESC F
    void underline(bool on);     // ESC - 1, ESC - 0
    void double_width(bool on);  // ESC W 1, ESC W 0
    void superscript();          // ESC S 0
    void subscript();            // ESC S 1
    void cancel_script();        // ESC T
    void pitch_10();             // DC2 ESC P
    void pitch_12();             // DC2 ESC M
    void pitch_17();             // SI (condensed)
    void proportional(bool on);  // on: DC2 ESC p 1; off: ESC p 0
    // A character of the text in direct mode, sent as it is: its LF and FF
    // move the paper. An ESC among the text's characters is the text's own
    // and what it does is not followed.
    void text(u8 c);

    // Either mode.
    void colour(u8 n);         // ESC r n
    void line_spacing(u8 n);   // ESC 3 n: n/216 inch a line feed
    void line_spacing_8lpi();  // ESC 0: 1/8 inch (27/216)
    void form_feed();          // FF
    // Bytes the text passes to the printer untouched (between \[ and \]):
    // what they do to the paper is not known, so the position leaves them out.
    void raw(u8 c);

    // Dot graphics. A pass: CR, `blanks` printer blanks (at most 80), the
    // graphics command of `density` for `columns` columns, then `shift`
    // blank columns and the first columns - shift bytes of data.
    enum class Density : u8 {
        k120 = 'Y',  // 120 dots per inch, double speed
        k240 = 'Z',  // 240 dots per inch, quadruple density
    };
    void graphics_pass(Density density, int blanks, int shift, const u8* data, int columns);
    // An exact paper feed of n/216 inch (0 to 32767): line feeds at a line
    // spacing of up to 255/216 inch, then the spacing set back to `spacing`.
    void feed(i16 n, u8 spacing);

    // Writes the bytes the platform holds back.
    void flush();

    // Where the paper stands, in 1/216 inch, followed through the program's
    // line feeds at the spacing it set (1/6 inch until it sets one), its
    // exact feeds and its form feeds.
    std::uint64_t job_position() const { return job_position_; }  // since the job began
    u32 form_position() const { return form_position_; }  // below the top of the current form
    // Nothing fed yet, or every feed since the last form feed adds up to
    // whole forms.
    bool at_top_of_form() const { return form_position_ == 0; }
    // The form the position is counted against (11 inches until set).
    u32 form_length() const { return form_length_; }
    void set_form_length(u32 n) { form_length_ = n > 0 ? n : kDefaultFormLength; }

    // The paper, before the first byte; `direct`: the run prints with the
    // printer's own characters. Not called: no paper, today's stream.
    void set_paper(const PaperOptions& paper, bool direct);
    // A graphics line is about to be printed: the head stands `to_rest`
    // [1/216 in] above the line's resting place (negative: below), and the
    // line advances `advance` [1/216 in]. It may be moved to its place.
    void line_starts(std::int64_t to_rest, std::int64_t advance);
    // The formatter starts a page: its pages are then the forms counted.
    void page_starts();
    // To the next top of form, unless the paper stands at one. `shifted`:
    // positions taken within the shifted form (the end of a formatted page);
    // else at the printer's own top of form (the end of the job).
    void next_form(bool shifted);
    // What is sent now reaches the paper (its form is one to print).
    bool printing() const { return selected_; }

  private:
    std::int64_t top(std::int64_t k) const { return form_top(length_, k); }
    std::int64_t form_of(std::int64_t y) const { return form_at(length_, y < 0 ? 0 : y); }
    void start_paper();
    void feed_exactly(std::int64_t n);
    void move_to(std::int64_t v);
    void to_top(std::int64_t t, bool next);
    void at(std::int64_t v);
    void place_line(std::int64_t rest, std::int64_t advance);
    void before_printing();
    void paper_text(u8 c);
    void paper_form_feed();
    void put(u8 b);
    void put(const u8* data, std::size_t n);
    void esc(u8 command);
    void esc(u8 command, u8 n);
    void advance(u32 n);
    void follow(u8 b);
    [[noreturn]] void time_out();

    PrinterPorts& ports_;
    Console& console_;
    const u16& port_;
    u32 spacing_ = 36;                      // the line spacing set [1/216 in]
    u32 form_length_ = kDefaultFormLength;  // the form counted against [1/216 in]
    u32 form_position_ = 0;                 // below the top of the form [1/216 in]
    std::uint64_t job_position_ = 0;        // since the job began [1/216 in]

    // The paper, when set.
    const PaperOptions* paper_ = nullptr;
    bool direct_ = false;         // lines of the printer's characters, started by their text
    PaperLength length_{};        // the form length (11 in when none was given)
    bool told_ = false;           // the printer was told the length
    bool moves_ = false;          // lines are placed on the forms (length, margins or shift)
    bool pages_ = false;          // only the listed forms are sent
    bool started_ = false;        // the length was told (before the first byte)
    std::int64_t v_ = 0;          // [1/216 in] the position as the program's bytes have it
    std::int64_t p_ = 0;          // [1/216 in] the printer's paper, when forms are left out
    std::int64_t arrived_ = 0;    // the form whose top the paper was moved to, or -1
    std::int64_t form_ = 0;       // the form (from 0) of the line being printed
    bool selected_ = true;        // that form is printed
    bool line_pending_ = true;    // direct mode: the next character starts a line
    bool shift_pending_ = true;   // direct mode: the next character is the first after CR or LF
    bool carriage_owed_ = false;  // a line feed left out: the head is not back at the left
    std::int64_t page_ = 0;       // the formatter's pages so far
    std::int64_t page_v_ = 0;     // [1/216 in] the position where the page began
    std::int64_t page_p_ = 0;     // [1/216 in] where it begins on the printer
};

}  // namespace vls
