// A one-line progress display on standard error for long jobs on a real
// printer: the lines read, the pages, the bytes sent and the time so far.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vls {

struct ProgressCounts {
    std::uint64_t lines = 0;  // input lines read
    std::uint64_t page = 0;   // the page being printed
    std::uint64_t bytes = 0;  // bytes sent to the printer
};

// The text of the display, for example "vls80: 12 lines, page 1, 34.5 kB, 0:42".
std::string format_progress(const ProgressCounts& counts, double seconds);

// --progress and --no-progress decide; without them the display is shown
// only for a printer on a device while standard error is a terminal, and
// never in batch mode.
bool want_progress(std::optional<bool> forced, bool batch, bool device, bool stderr_tty);

// The display line. It is redrawn at most every quarter second, cleared
// before console text, and not drawn again while console text that has no
// line end yet stands on the screen, so it never overwrites a message.
class ProgressLine {
  public:
    using Sink = std::function<void(std::string_view)>;
    using Clock = std::function<double()>;  // seconds, steadily rising

    ProgressLine(Sink sink, Clock clock) : sink_(std::move(sink)), clock_(std::move(clock)) {}

    void update(const ProgressCounts& counts);
    // At the end of the run: the last counts, left standing on a line of
    // their own (when the line was shown at all).
    void finish(const ProgressCounts& counts);
    // Console text is about to appear; `last` is its last byte.
    void console_text(u8 last);
    // Removes the line from the screen.
    void clear();

  private:
    Sink sink_;
    Clock clock_;
    std::optional<double> start_;  // time of the first update
    double last_draw_ = 0;
    bool drawn_ = false;
    bool held_ = false;
};

// What the display needs to know of the run's set-up.
struct ProgressSetup {
    std::array<std::string, 3> lpt;  // the port destinations, to tell devices
    int out_fd = 1, err_fd = 2;      // "-" is out_fd; the display goes to err_fd
    bool batch = false;
    std::optional<bool> forced;  // --progress, --no-progress
    // Lines of plain text on one form, for the page count before the
    // formatter numbers pages.
    int form_lines = 66;
};

// Whether the display is shown for a run that prints to `port`.
bool progress_shown(const ProgressSetup& setup, u16 port);

// The display in front of the printer ports, counting the bytes sent. The
// run tells it the rest: the input bytes as they are read (the lines and
// forms read), the formatter's page, and console text about to appear, for
// which the line makes way. The page shown is the one it was last told;
// until it is told one above 0, the forms of plain text read so far + 1: a
// form feed, or `form_lines` lines since the last, ends one.
class ProgressDisplay : public PrinterPorts {
  public:
    ProgressDisplay(PrinterPorts& inner, ProgressSetup setup);
    ~ProgressDisplay() override;

    // Input bytes just read, before they are translated.
    void input_read(const u8* bytes, std::size_t n);
    void set_page(std::uint64_t page) { page_ = page; }
    // Console text is about to appear; `last` is its last byte.
    void console_text(u8 last) { line_.console_text(last); }
    // At the end of the run: the display's last line stays on the screen.
    void finish() {
        if (shown_ != 1) return;
        // A form that the last line filled is the last page, not one more.
        if (page_ == 0) counts_.page = form_line_ == 0 && forms_ > 0 ? forms_ : forms_ + 1;
        line_.finish(counts_);
    }

    u8 printer_output(u16 port, u8 byte) override;
    u8 printer_write(u16 port, const u8* data, std::size_t n, std::size_t& sent) override;
    u8 printer_flush() override { return inner_.printer_flush(); }

  private:
    // Counts n bytes sent; false when writing them out failed.
    bool sent(u16 port, std::size_t n);

    PrinterPorts& inner_;
    ProgressSetup setup_;
    int shown_ = -1;  // -1 undecided until the first printer byte, 0 no, 1 yes
    ProgressLine line_;
    ProgressCounts counts_;
    std::uint64_t forms_ = 0;    // forms of plain text ended in the input
    int form_line_ = 0;          // lines read on the current form
    std::size_t unwritten_ = 0;  // bytes sent since the last write-out
    std::uint64_t page_ = 0;     // as told; 0: not told
};

}  // namespace vls
