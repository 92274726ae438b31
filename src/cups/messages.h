// The messages of a job's programs as CUPS message lines ("INFO: ...") on
// the filter's standard error, bounded in number and length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vls::cups {

// Writes the filter's message lines. After `max_lines` lines from the
// programs it writes one line saying the rest are left out and drops them;
// the filter's own lines (its ERROR: at the end) always come through.
class MessageLog {
  public:
    explicit MessageLog(std::size_t max_lines) : max_lines_(max_lines) {}

    // One line of a program: "PREFIX: text", cut to a length CUPS keeps and
    // with control characters made '?'.
    void program_line(std::string_view prefix, std::string_view text);
    // The filter's own line, always written.
    void own_line(std::string_view prefix, std::string_view text);

    void set_max_lines(std::size_t n) { max_lines_ = n; }
    std::size_t program_lines() const { return seen_; }

  private:
    std::size_t max_lines_;
    std::size_t seen_ = 0;
};

// Splits a program's output on standard error into lines and hands each to a
// classifier. Bytes arrive in any pieces; a line longer than kMaxLine is cut.
class LineSplitter {
  public:
    static constexpr std::size_t kMaxLine = 1024;
    enum class Kind { vls80_console, ghostscript };
    LineSplitter(Kind kind, MessageLog& log) : kind_(kind), log_(log) {}

    void feed(std::string_view bytes);
    void finish();  // the last line, when it has no end

    // Ghostscript said it could not draw a page, or ran out of memory: the
    // job failed although it may end with status 0.
    bool page_error() const { return page_error_; }
    bool memory_error() const { return memory_error_; }

  private:
    void line(std::string_view text);
    void vls80_line(std::string_view text);

    Kind kind_;
    MessageLog& log_;
    std::string pending_;
    bool cut_ = false;  // the pending line was cut: drop the rest of it
    bool page_error_ = false;
    bool memory_error_ = false;
};

}  // namespace vls::cups
