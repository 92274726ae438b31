#include "vprinter/printer.h"

#include <algorithm>

#include "vprinter/charset.h"

namespace vls::printer {

namespace {

// Column widths of the ESC * densities [1/720 in]: 60, 120, 120, 240, 80,
// 72, 90 and 144 dots per inch.
constexpr std::array<int, 8> kDensityStep = {12, 6, 6, 3, 9, 10, 8, 5};

// Accepts n as 0/1 or as the digits "0"/"1"; -1 for anything else.
int switch_value(std::uint8_t n) {
    if (n == 0 || n == '0') return 0;
    if (n == 1 || n == '1') return 1;
    return -1;
}

}  // namespace

VirtualPrinter::VirtualPrinter(PageSink& sink, PrinterOptions options)
    : options_(options), parser_(*this, diag_), paper_(options.paper, sink) {}

void VirtualPrinter::finish() {
    parser_.finish();
    paper_.finish();
}

void VirtualPrinter::reset() {
    // ESC @ restores the settings of power-on; the paper stays where it is.
    x_ = left_ = kLineStart;
    right_ = kLineEnd;
    line_spacing_ = 36;
    elite_ = condensed_ = proportional_ = emphasized_ = double_strike_ = false;
    underline_ = double_width_ = one_line_wide_ = italic_ = false;
    script_ = 0;
    extra_space_ = 0;
    ink_ = kBlack;
    last_advance_ = 0;
    tab_count_ = -1;
    assigned_ = {0, 1, 2, 3};
    paper_.set_form_length(options_.paper.form_length);
}

void VirtualPrinter::refuse(std::uint8_t cmd, const std::uint8_t* args, int n, const char* why) {
    std::uint8_t bytes[8] = {0x1B, cmd};
    int k = 2;
    for (int i = 0; i < n && k < 8; ++i) bytes[k++] = args[i];
    parser_.report(describe_bytes(bytes, k) + ": " + why);
}

int VirtualPrinter::cell_width() const {
    const int cols = condensed_ ? (elite_ ? 12 : 14) : (elite_ ? 20 : 24);  // [1/240 in]
    return cols * kXPer240;
}

int VirtualPrinter::advance(std::uint8_t c) const {
    const int wide = (double_width_ || one_line_wide_) ? 2 : 1;
    const int base = proportional_ ? kCharset[c].prop_width * kXPer240 : cell_width();
    return (base + extra_space_) * wide;
}

void VirtualPrinter::line_feed(int rows) {
    paper_.feed(rows);
    x_ = left_;
    one_line_wide_ = false;
}

void VirtualPrinter::draw_glyph(std::uint8_t c, int width) {
    const CharGlyph& g = kCharset[c];
    const int wide = (double_width_ || one_line_wide_) ? 2 : 1;
    const int cell = proportional_ ? kGlyphCols * kXPer240 : cell_width();
    const int shift = proportional_ ? g.prop_shift : 0;
    const int bold = emphasized_ ? 2 * kXPer240 : 0;  // second strike 1/120 inch on
    for (int r = 0; r < kGlyphRows; ++r) {
        const std::uint32_t bits = g.rows[r];
        if (!bits) continue;
        // Super- and subscripts print in two thirds of the height.
        const int y = script_ == 0 ? r : r * 2 / 3 + (script_ == 2 ? 8 : 0);
        const int slant = italic_ ? (kGlyphBaseline - r) * kXPer240 / 4 : 0;
        for (int col = 0; col < kGlyphCols; ++col) {
            if (!(bits >> (kGlyphCols - 1 - col) & 1u)) continue;
            const int dx = (col - shift) * cell * wide / kGlyphCols + slant;
            for (int pass = 0; pass <= (double_strike_ ? 1 : 0); ++pass) {
                paper_.strike(x_ + dx, y + pass, ink_);
                if (bold) paper_.strike(x_ + dx + bold, y + pass, ink_);
            }
        }
    }
    if (underline_)
        for (int u = 0; u < width; u += kXPer240) paper_.strike(x_ + u, kGlyphBaseline + 3, ink_);
}

void VirtualPrinter::on_char(std::uint8_t c) {
    const int width = advance(c);
    // A character that does not fit starts a new line at the left margin.
    if (x_ + width > right_ && x_ > left_) line_feed(line_spacing_);
    draw_glyph(c, width);
    paper_.mark_text({x_, 0, width, script_ ? 16 : kGlyphRows, c}, script_ == 2 ? 8 : 0);
    x_ += width;
    last_advance_ = width;
}

void VirtualPrinter::horizontal_tab() {
    if (tab_count_ < 0) {
        const int every = 8 * cell_width();
        const int next = left_ + ((x_ - left_) / every + 1) * every;
        if (next <= right_) x_ = next;
        return;
    }
    for (int i = 0; i < tab_count_; ++i)
        if (left_ + tabs_[i] > x_) {
            if (left_ + tabs_[i] <= right_) x_ = left_ + tabs_[i];
            return;
        }
}

void VirtualPrinter::on_control(std::uint8_t c) {
    switch (c) {
        case 0x08:  // BS
            x_ = std::max(left_, x_ - (last_advance_ ? last_advance_ : cell_width()));
            return;
        case 0x09:
            horizontal_tab();
            return;
        case 0x0A:  // LF
        case 0x0B:  // VT: no vertical tab stops, so one line
            line_feed(line_spacing_);
            return;
        case 0x0C:  // FF
            paper_.form_feed();
            x_ = left_;
            one_line_wide_ = false;
            return;
        case 0x0D:
            x_ = left_;
            return;
        case 0x0E:
            one_line_wide_ = true;
            return;  // SO
        case 0x0F:
            condensed_ = true;
            return;  // SI
        case 0x12:
            condensed_ = false;
            return;  // DC2
        case 0x14:
            one_line_wide_ = false;
            return;  // DC4
        // NUL, BEL, DC1 and DC3 do not touch the paper; CAN would cancel the
        // line buffer, but this printer strikes every character at once.
        case 0x00:
        case 0x07:
        case 0x11:
        case 0x13:
        case 0x18:
            return;
        default: {
            const std::uint8_t b = c;
            parser_.report("unknown control code " + describe_bytes(&b, 1));
            return;
        }
    }
}

void VirtualPrinter::on_escape(std::uint8_t cmd, const std::uint8_t* a, int n) {
    const int v = n > 0 ? a[0] : 0;
    switch (cmd) {
        case '@':
            reset();
            return;
        case 'E':
            emphasized_ = true;
            return;
        case 'F':
            emphasized_ = false;
            return;
        case 'G':
            double_strike_ = true;
            return;
        case 'H':
            double_strike_ = false;
            return;
        case '4':
            italic_ = true;
            return;
        case '5':
            italic_ = false;
            return;
        case 'P':
            elite_ = false;
            return;
        case 'M':
            elite_ = true;
            return;
        case 'T':
            script_ = 0;
            return;
        case 0x0E:
            one_line_wide_ = true;
            return;
        case 0x0F:
            condensed_ = true;
            return;
        case '0':
            line_spacing_ = 27;
            return;
        case '1':
            line_spacing_ = 21;
            return;
        case '2':
            line_spacing_ = 36;
            return;
        case '3':
            line_spacing_ = v;
            return;
        case 'A':
            line_spacing_ = v * 3;
            return;
        case 'J':
            paper_.feed(v);
            return;
        case 'C': {
            // 1 to 127 lines, or 1 to 22 inches; never longer than 22 inches.
            const int rows = n == 2 ? a[1] * 216 : v * line_spacing_;
            if (rows <= 0 || rows > 22 * 216 || (n == 1 && v > 127))
                return refuse(cmd, a, n, "form length out of range, ignored");
            paper_.set_form_length(rows);
            return;
        }
        case 'l': {
            const int left = kLineStart + v * cell_width();
            if (left >= right_)
                return refuse(cmd, a, n, "left margin beyond the right one, ignored");
            left_ = left;
            x_ = std::max(x_, left_);
            return;
        }
        case 'Q': {
            // The line holds 8 inches; a wider margin ends at the line's end.
            const int right = std::min(kLineStart + v * cell_width(), kLineEnd);
            if (right <= left_)
                return refuse(cmd, a, n, "right margin before the left one, ignored");
            right_ = right;
            return;
        }
        case 'W':
        case 'S':
        case '-':
        case 'p': {
            const int on = switch_value(v);
            if (on < 0) return refuse(cmd, a, n, "argument out of range, ignored");
            if (cmd == 'W') double_width_ = on;
            if (cmd == 'S') script_ = on ? 2 : 1;
            if (cmd == '-') underline_ = on;
            if (cmd == 'p') proportional_ = on;
            return;
        }
        case 'r': {
            const int ink = v >= '0' ? v - '0' : v;
            if (ink < 0 || ink >= kInkCount) return refuse(cmd, a, n, "no such colour, ignored");
            ink_ = Ink(ink);
            return;
        }
        case '!':
            elite_ = v & 1;
            proportional_ = v & 2;
            condensed_ = v & 4;
            emphasized_ = v & 8;
            double_strike_ = v & 16;
            double_width_ = v & 32;
            italic_ = v & 64;
            underline_ = v & 128;
            return;
        case ' ':
            extra_space_ = v * 2 * kXPer240;
            return;  // n/120 inch
        case '$': {  // absolute position [1/60 in] from the left margin
            const int x = left_ + (a[0] | a[1] << 8) * 12;
            if (x <= right_) x_ = x;
            return;
        }
        case '\\': {  // relative position [1/120 in], signed
            const int d = static_cast<std::int16_t>(a[0] | a[1] << 8) * 6;
            if (x_ + d >= left_ && x_ + d <= right_) x_ += d;
            return;
        }
        case 'e':  // ESC e 0 n: a tab stop every n characters
            if (a[0] == 0 && a[1] > 0) {
                tab_count_ = 0;
                for (int i = 1; i <= 32 && tab_count_ < 32; ++i)
                    tabs_[tab_count_++] = i * a[1] * cell_width();
            }
            return;
        case 'f':  // ESC f 0 n: n blanks across; ESC f 1 n: n lines down
            if (a[0] == 0) {
                x_ = std::min(right_, x_ + a[1] * cell_width());
            } else {
                for (int i = 0; i < a[1]; ++i) line_feed(line_spacing_);
            }
            return;
        case '?': {
            const int slot = a[0] == 'K'   ? 0
                             : a[0] == 'L' ? 1
                             : a[0] == 'Y' ? 2
                             : a[0] == 'Z' ? 3
                                           : -1;
            if (slot < 0 || a[1] > 7) return refuse(cmd, a, n, "cannot reassign, ignored");
            assigned_[slot] = a[1];
            return;
        }
        // Settings that change nothing on the paper of this printer: paper-out
        // detection, unidirectional and half-speed printing, character tables
        // and international sets (the character set is always code page 437),
        // typeface and quality, skip over perforation, and so on.
        case '<':
        case '8':
        case '9':
        case '#':
        case '=':
        case '>':
        case 'O':
        case '6':
        case '7':
        case 'U':
        case 's':
        case 'x':
        case 'k':
        case 'R':
        case 't':
        case 'I':
        case 'a':
        case 'i':
        case '/':
        case '%':
        case 0x19:
        case 'N':
        case ':':
            return;
        default:  // ESC j, w, q, m, g, c, X, +: features of other printers
            return refuse(cmd, a, n, "not supported, ignored");
    }
}

void VirtualPrinter::on_graphics(int density, int columns) {
    (void)columns;
    int m = density;
    if (density == 'K') m = assigned_[0];
    if (density == 'L') m = assigned_[1];
    if (density == 'Y') m = assigned_[2];
    if (density == 'Z') m = assigned_[3];
    step_ = kDensityStep[m];
    // At double speed and quadruple density a pin cannot fire again on the
    // very next column.
    restricted_ = !options_.ideal && (m == 2 || m == 3);
    fired_ = 0;
}

void VirtualPrinter::on_graphics_column(std::uint8_t bits) {
    if (restricted_) bits &= static_cast<std::uint8_t>(~fired_);
    fired_ = bits;
    // Columns beyond the right margin are not printed.
    if (x_ + step_ > right_) return;
    for (int pin = 0; pin < 8; ++pin)
        if (bits & (0x80 >> pin)) paper_.strike(x_, 3 * pin, ink_);
    x_ += step_;
}

void VirtualPrinter::on_list(std::uint8_t cmd, const std::uint8_t* values, int n) {
    if (cmd != 'D') return;
    // Tab stops in characters of the current pitch, ascending; the list ends
    // at the first value not above the one before it.
    tab_count_ = 0;
    int last = 0;
    for (int i = 0; i < n && values[i] > last; ++i) {
        tabs_[tab_count_++] = values[i] * cell_width();
        last = values[i];
    }
}

}  // namespace vls::printer
