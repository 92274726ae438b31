// Helpers shared by the formatter's tests: a fresh direct-mode run on the
// fake platform, 1-based texts from strings, and the printed text with the
// printer's control codes taken out.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/int16.h"
#include "formatter/dispatch.h"
#include "formatter/pages.h"
#include "job/run.h"
#include "platform/fake_platform.h"

namespace vls {

// A 1-based text holding s and a NUL.
std::array<u8, 256> text_of(std::string_view s);
// The characters of a 1-based text from index 1 up to its NUL.
std::string string_of(const u8* text, std::size_t size);
template <std::size_t N>
std::string string_of(const std::array<u8, N>& a) {
    return string_of(a.data(), N);
}

// The printed text without the printer's control codes (ESC/P sequences,
// DC2, SI) that the interpreter sends for backslash commands in direct mode.
std::string visible(const std::vector<u8>& printer);

// A run in direct mode, as after ".EN".
struct FormatterRun {
    FakePlatform fake;
    Run run{fake};
    explicit FormatterRun(bool active = true);
    // Every line of text (each ending with LF) through dispatch_line; a last
    // line without LF gets one, as the job driver does.
    void lines(std::string_view text);
    // lines(), then the end of input.
    std::string print(std::string_view text);
    std::string out() const { return visible(fake.printer); }
};

// ---- definitions

inline std::array<u8, 256> text_of(std::string_view s) {
    std::array<u8, 256> t{};
    for (std::size_t k = 0; k < s.size() && k + 2 < t.size(); ++k) t[k + 1] = static_cast<u8>(s[k]);
    return t;
}

inline std::string string_of(const u8* text, std::size_t size) {
    std::string s;
    for (std::size_t k = 1; k < size && text[k] != 0; ++k) s.push_back(static_cast<char>(text[k]));
    return s;
}

inline std::string visible(const std::vector<u8>& printer) {
    std::string s;
    for (std::size_t k = 0; k < printer.size(); ++k) {
        u8 c = printer[k];
        if (c == 0x1B) {
            u8 code = k + 1 < printer.size() ? printer[k + 1] : 0;
            bool has_parameter = code == '-' || code == 'W' || code == 'S' || code == 'p' ||
                                 code == 'r' || code == '3';
            k += has_parameter ? 2 : 1;
        } else if (c != 0x12 && c != 0x0F) {
            s.push_back(static_cast<char>(c));
        }
    }
    return s;
}

inline FormatterRun::FormatterRun(bool active) {
    run.options.graphics_mode = 0;
    if (active) lines(".EN\n");
}

inline void FormatterRun::lines(std::string_view text) {
    // Lines of more than 249 characters are split, as the job driver does.
    constexpr std::size_t kLineMax = 249;
    while (!text.empty()) {
        std::size_t end = std::min(text.find('\n'), text.size());
        std::size_t take = std::min(end, kLineMax);
        std::string_view one = text.substr(0, take);
        auto line = text_of(one);
        line[one.size() + 1] = '\n';
        line[one.size() + 2] = 0;
        dispatch_line(run, line);
        text.remove_prefix(take < end ? take : std::min(end + 1, text.size()));
    }
}

inline std::string FormatterRun::print(std::string_view text) {
    lines(text);
    finish_document(run);
    return out();
}

}  // namespace vls
