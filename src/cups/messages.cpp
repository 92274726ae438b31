#include "cups/messages.h"

#include <unistd.h>

namespace vls::cups {
namespace {

void write_line(std::string_view prefix, std::string_view text) {
    std::string line;
    line.reserve(prefix.size() + text.size() + 3);
    line.append(prefix).append(": ");
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        line += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    line += '\n';
    // A log that cannot be written is no reason to stop printing.
    std::string_view rest = line;
    while (!rest.empty()) {
        ssize_t n = ::write(2, rest.data(), rest.size());
        if (n <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool starts(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

void MessageLog::program_line(std::string_view prefix, std::string_view text) {
    ++seen_;
    if (seen_ <= max_lines_) {
        write_line(prefix, text);
    } else if (seen_ == max_lines_ + 1) {
        write_line("INFO", "more than " + std::to_string(max_lines_) +
                               " messages: the rest of this job's messages are left out");
    }
}

void MessageLog::own_line(std::string_view prefix, std::string_view text) {
    write_line(prefix, text);
}

void LineSplitter::feed(std::string_view bytes) {
    for (char c : bytes) {
        // vls80's console ends its lines with CR LF, rewrites a line with CR
        // and rings with BEL: each ends a line.
        bool ends = c == '\n' || (kind_ == Kind::vls80_console && (c == '\r' || c == '\a'));
        if (ends) {
            line(pending_);
            pending_.clear();
            cut_ = false;
        } else if (pending_.size() < kMaxLine) {
            pending_ += c;
        } else if (!cut_) {
            cut_ = true;
        }
    }
}

void LineSplitter::finish() {
    if (!pending_.empty()) line(pending_);
    pending_.clear();
}

void LineSplitter::line(std::string_view text) {
    if (kind_ == Kind::ghostscript) {
        if (text.find("Page drawing error") != std::string_view::npos) page_error_ = true;
        if (text.find("VMerror") != std::string_view::npos ||
            text.find("Out of memory") != std::string_view::npos)
            memory_error_ = true;
        text = trimmed(text);
        if (!text.empty()) log_.program_line("INFO", text);
        return;
    }
    // An error message may follow other text on the same line.
    static constexpr std::string_view kError = "ERROR - ";
    for (std::size_t at = text.find(kError, 1); at != std::string_view::npos;
         at = text.find(kError, 1)) {
        vls80_line(text.substr(0, at));
        text.remove_prefix(at);
    }
    vls80_line(text);
}

// vls80's console line as a CUPS message: its errors are the job's errors,
// its prompts and progress are for debugging, the rest is information.
void LineSplitter::vls80_line(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return;
    // The character set vls80 chose for a text job without one: a note,
    // with the job's way to name another.
    static constexpr std::string_view kReading = "vls80: reading ",
                                      kToChange = " (--encoding to change)";
    const std::size_t as = text.rfind(" as ");
    if (starts(text, kReading) && as != std::string_view::npos && text.ends_with(kToChange)) {
        const std::string_view set = text.substr(as + 4, text.size() - kToChange.size() - (as + 4));
        log_.program_line("INFO", "text read as " + std::string(set) +
                                      " (-o 'document-format=text/plain;charset=NAME' to "
                                      "change)");
    } else if (starts(text, "ERROR - ")) {
        log_.program_line("ERROR", text.substr(8));
    } else if (starts(text, "vls80: ")) {
        log_.program_line("ERROR", text);
    } else if (starts(text, "Press ") || starts(text, "Printing page") ||
               starts(text, "Default to LPT1:")) {
        log_.program_line("DEBUG", text);
    } else {
        log_.program_line("INFO", text);
    }
}

}  // namespace vls::cups
