// A one-line progress display on standard error for long jobs on a real
// printer: the lines read, the pages, the bytes sent and the time so far.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix_platform.h"

namespace vls {

struct Run;

struct ProgressCounts {
    std::uint64_t lines = 0;  // input lines read
    std::uint64_t page = 0;   // the formatter's page number, else form feeds read + 1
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

// The POSIX platform with the display: it counts what passes and keeps the
// display up to date.
class ProgressPlatform : public PosixPlatform {
  public:
    ProgressPlatform(PosixConfig config, std::optional<bool> forced);
    ~ProgressPlatform() override;

    // The run whose formatter numbers the pages.
    void watch(const Run& run) { run_ = &run; }
    // Clears the display, then finishes as PosixPlatform does.
    void finish();

    bool handle_read(u16 handle, u8* buffer, u16 count, u16& bytes_read) override;
    void console_output(u8 c) override;
    void console_string(const u8* text_dollar) override;
    u8 printer_output(u16 port, u8 byte) override;
    u8 printer_write(u16 port, const u8* data, std::size_t n, std::size_t& sent) override;

  private:
    // Counts n bytes sent; false when writing them out failed.
    bool sent(u16 port, std::size_t n);

    std::array<std::string, 3> lpt_;  // the destinations, to tell devices
    int out_fd_, err_fd_;
    std::optional<bool> forced_;
    bool batch_;
    int shown_ = -1;  // -1 undecided until the first printer byte, 0 no, 1 yes
    ProgressLine line_;
    ProgressCounts counts_;
    std::uint64_t form_feeds_ = 0;  // in the input
    std::size_t unwritten_ = 0;     // bytes sent since the last write-out
    const Run* run_ = nullptr;
    bool in_write_ = false;  // printer_write may go through printer_output
};

}  // namespace vls
