/*
 * Passes printer bytes on to the ports behind and keeps a one-line display of the counts up to
 * date. Each write goes to the inner ports first and then through sent, which settles once whether
 * the line is shown, adds the bytes and hands the counts to ProgressLine. That class limits
 * redraws by its clock and uses drawn_ and held_ to stay clear of console text. Lines and forms
 * come separately, from input_read.
 */
#include "host/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "host/destinations.h"
#include "platform/write_all.h"

namespace vls {

namespace {

constexpr double kInterval = 0.25;  // [s] between redraws
// Back to the first column, then erase to the end of the line, so a shorter text leaves nothing of
// a longer one.
constexpr char kClear[] = "\r\x1b[K";
// While the line is shown the bytes go out every so many, not when the 64 KB
// port buffer is full: the count is then what the printer has taken, and
// the line moves on while a slow printer holds up each write.
constexpr std::size_t kShownChunk = 1024;

std::string plural(std::uint64_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void write_fd(int fd, std::string_view text) {
    write_all(fd, text.data(), text.size());  // the display is not worth an error
}

}  // namespace

std::string format_progress(const ProgressCounts& c, double seconds) {
    char size[32];
    if (c.bytes < 1000)
        std::snprintf(size, sizeof size, "%llu B", static_cast<unsigned long long>(c.bytes));
    else if (c.bytes < 1000 * 1000)
        std::snprintf(size, sizeof size, "%.1f kB", static_cast<double>(c.bytes) / 1e3);
    else
        std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(c.bytes) / 1e6);
    // A negative double has no defined conversion to an unsigned type, hence the 0; fractions are
    // cut, so 59.9 shows as 0:59.
    auto s = static_cast<unsigned long long>(seconds < 0 ? 0 : seconds);
    char time[32];
    if (s < 3600)
        std::snprintf(time, sizeof time, "%llu:%02llu", s / 60, s % 60);
    else
        std::snprintf(time, sizeof time, "%llu:%02llu:%02llu", s / 3600, s / 60 % 60, s % 60);
    return "vls80: " + plural(c.lines, "line") + ", page " + std::to_string(c.page) + ", " + size +
           ", " + time;
}

bool want_progress(std::optional<bool> forced, bool batch, bool device, bool stderr_tty) {
    // A forced choice outranks all three conditions, batch mode included.
    if (forced) return *forced;
    return !batch && device && stderr_tty;
}

bool progress_shown(const ProgressSetup& s, u16 port) {
    if (port >= s.lpt.size()) return false;
    const std::string& dest = s.lpt[port];
    return want_progress(s.forced, s.batch, is_printer_device(dest, s.out_fd),
                         isatty(s.err_fd) != 0);
}

void ProgressLine::update(const ProgressCounts& counts) {
    double now = clock_();
    // Set even while the line is held, so the time runs from the first update and finish has a
    // last line to write.
    if (!start_) start_ = now;
    // The interval counts only while the line stands on the screen; after a clear the next update
    // draws at once.
    if (held_ || (drawn_ && now - last_draw_ < kInterval)) return;
    sink_(kClear + format_progress(counts, now - *start_));
    drawn_ = true;
    last_draw_ = now;
}

void ProgressLine::finish(const ProgressCounts& counts) {
    if (!start_) return;
    sink_(kClear + format_progress(counts, clock_() - *start_) + "\n");
    // With drawn_ false, the clear in the destructor of ProgressDisplay leaves the final line
    // standing.
    drawn_ = false;
    held_ = true;
}

void ProgressLine::console_text(u8 last) {
    clear();
    held_ = last != '\n';
}

void ProgressLine::clear() {
    if (!drawn_) return;
    sink_(kClear);
    drawn_ = false;
}

// The sink takes err_fd from setup_, not from the moved-from parameter, so setup_ must stay
// declared before line_.
ProgressDisplay::ProgressDisplay(PrinterPorts& inner, ProgressSetup setup)
    : inner_(inner),
      setup_(std::move(setup)),
      line_([fd = setup_.err_fd](std::string_view t) { write_fd(fd, t); }, steady_seconds) {}

ProgressDisplay::~ProgressDisplay() {
    line_.clear();
}

void ProgressDisplay::input_read(const u8* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\n') {
            ++counts_.lines;
            // The 66th line of a 66-line form falls through and ends it: 140 lines give 2 forms
            // and 8 lines on the third. Both counters outlive the call, so input may be split
            // anywhere.
            if (++form_line_ < setup_.form_lines) continue;
        } else if (bytes[i] != '\f') {
            continue;
        }
        ++forms_;
        form_line_ = 0;
    }
}

u8 ProgressDisplay::printer_output(u16 port, u8 byte) {
    u8 status = inner_.printer_output(port, byte);
    if (!sent(port, 1)) return kPrinterTimeOut;
    return status;
}

u8 ProgressDisplay::printer_write(u16 port, const u8* data, std::size_t n, std::size_t& count) {
    u8 status = inner_.printer_write(port, data, n, count);
    // The inner call fills in count, so it has to come first. A failed flush replaces its status,
    // or the caller would not learn of it.
    if (!sent(port, count)) return kPrinterTimeOut;
    return status;
}

bool ProgressDisplay::sent(u16 port, std::size_t n) {
    // Decided at the first byte, for the port the run prints to.
    if (shown_ < 0 && port < setup_.lpt.size()) shown_ = progress_shown(setup_, port) ? 1 : 0;
    counts_.bytes += n;
    if (shown_ != 1) return true;
    unwritten_ += n;
    // Writes of 100 bytes flush at the eleventh, with 1100 bytes, and the count restarts at 0.
    if (unwritten_ >= kShownChunk) {
        unwritten_ = 0;
        if (inner_.printer_flush() == kPrinterTimeOut) return false;
    }
    counts_.page = page_ != 0 ? page_ : forms_ + 1;
    line_.update(counts_);
    return true;
}

}  // namespace vls
