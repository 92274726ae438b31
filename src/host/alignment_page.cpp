#include "host/alignment_page.h"

#include <algorithm>
#include <cstdio>

#include "job/alignment.h"

namespace vls {

namespace {

std::string inches_text(std::int64_t steps) {  // [1/216 in]
    char text[32];
    std::snprintf(text, sizeof text, "%.2fin", static_cast<double>(steps) / 216);
    return text;
}

}  // namespace

std::string alignment_page_text(const PaperOptions& paper, int cpi, int lpi) {
    const int pitch = cpi == 12 ? 20 : cpi == 17 ? 14 : 24;  // [1/240 in]
    const int spacing = lpi == 8 ? 27 : 36;                  // [1/216 in]
    const int columns = std::min(1920 / pitch, 132);
    const std::int64_t form = paper.form_length.fine != 0 ? paper.form_length.rounded() : 11 * 216;
    // As many lines as fit between the margins, with room for the
    // descenders of the last (they reach 5/216 inch below its advance).
    const int lines = static_cast<int>(
        std::max<std::int64_t>((form - paper.top - paper.bottom - 6) / spacing, 1));
    const std::string mark(1, static_cast<char>(kRulerMark));

    // The top of form, as ticks at the head's first position.
    std::string text = mark + mark + "\n";
    for (int n = 1; n <= lines; ++n) {
        std::string line;
        if (n == 1) {
            // The column ruler, its ends the top corners of the printable area.
            for (int c = 1; c <= columns; ++c)
                line += c == 1 || c == columns ? '+'
                        : c % 10 == 0          ? static_cast<char>('0' + c / 10 % 10)
                        : c % 5 == 0           ? ':'
                                               : '.';
        } else if (n == 2) {
            line = mark;
        } else {
            char number[16];
            std::snprintf(number, sizeof number, "%3d", n);
            line = number;
            // What it was printed with, within 60 columns.
            if (n == 3)
                line += "  form " + inches_text(form) + ", margins " + inches_text(paper.top) +
                        "/" + inches_text(paper.bottom) + ", shift " +
                        inches_text(paper.shift_x * 216 / 240) + "/" + inches_text(paper.shift_y);
            if (n == 4)
                line += "  " + std::to_string(cpi) + " cpi, " + std::to_string(lpi) +
                        " lpi; ticks every 1/10 in (top) and 5 mm (bottom)";
            if (n == lines) {
                // The bottom corners.
                line[0] = '+';
                line.resize(static_cast<std::size_t>(columns - 1), ' ');
                line += '+';
            }
        }
        text += line + "\n";
    }
    return text;
}

}  // namespace vls
