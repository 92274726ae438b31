#include "escpview/printer.h"

#include <algorithm>

#include "escpview/charset.h"
#include "escpview/charset_pages.h"

namespace vls::escpview {

namespace {

// Column widths of the ESC * densities [1/720 in]: 60, 120, 120, 240, 80,
// 72, 90 and 144 dots per inch.
constexpr std::array<int, 8> kDensityStep = {12, 6, 6, 3, 9, 10, 8, 5};

// The international sets of ESC R: the 12 codes each replaces, and what
// each prints there, a code page 437 code or kX + i for the glyph
// kNationalGlyphs[i] (the text layer's national code i + 1).
constexpr std::array<std::uint8_t, 12> kNationalCodes = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D,
                                                         0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
constexpr std::uint16_t kX = 256;
constexpr std::uint16_t kCurrency = kX, kDiaeresis = kX + 1, kOSlash = kX + 2, koSlash = kX + 3;
constexpr std::uint16_t kNationalSets[][12] = {
    {'#', '$', '@', '[', '\\', ']', '^', '`', '{', '|', '}', '~'},                 // 0 USA
    {'#', '$', 0x85, 0xF8, 0x87, 0x15, '^', '`', 0x82, 0x97, 0x8A, kDiaeresis},    // 1 France
    {'#', '$', 0x15, 0x8E, 0x99, 0x9A, '^', '`', 0x84, 0x94, 0x81, 0xE1},          // 2 Germany
    {0x9C, '$', '@', '[', '\\', ']', '^', '`', '{', '|', '}', '~'},                // 3 UK
    {'#', '$', '@', 0x92, kOSlash, 0x8F, '^', '`', 0x91, koSlash, 0x86, '~'},      // 4 Denmark I
    {'#', kCurrency, 0x90, 0x8E, 0x99, 0x8F, 0x9A, 0x82, 0x84, 0x94, 0x86, 0x81},  // 5 Sweden
    {'#', '$', '@', 0xF8, '\\', 0x82, '^', 0x97, 0x85, 0x95, 0x8A, 0x8D},          // 6 Italy
    {0x9E, '$', '@', 0xAD, 0xA5, 0xA8, '^', '`', kDiaeresis, 0xA4, '}', '~'},      // 7 Spain I
    {'#', '$', '@', '[', 0x9D, ']', '^', '`', '{', '|', '}', '~'},                 // 8 Japan
    {'#', kCurrency, 0x90, 0x92, kOSlash, 0x8F, 0x9A, 0x82, 0x91, koSlash, 0x86, 0x81},  // 9 Norway
    {'#', '$', 0x90, 0x92, kOSlash, 0x8F, 0x9A, 0x82, 0x91, koSlash, 0x86, 0x81},  // 10 Denmark II
    {'#', '$', 0xA0, 0xAD, 0xA5, 0xA8, 0x82, '`', 0xA1, 0xA4, 0xA2, 0xA3},         // 11 Spain II
    {'#', '$', 0xA0, 0xAD, 0xA5, 0xA8, 0x82, 0x81, 0xA1, 0xA4, 0xA2, 0xA3},  // 12 Latin America
};

struct Printed {
    const CharGlyph* glyph;
    std::uint8_t text;  // the code the text layer shows
    bool national;      // `text` is a national code (TextMark::national)
};

// What code `c` prints in set `set`. A letter of the set's own is noted as
// such, so that the text layer shows it whatever the code page; the lower
// half of every code page is that of code page 437.
Printed national_glyph(int set, std::uint8_t c) {
    for (std::size_t i = 0; i < kNationalCodes.size(); ++i) {
        if (kNationalCodes[i] != c) continue;
        const std::uint16_t v = kNationalSets[set][i];
        if (v >= kX) return {&kNationalGlyphs[v - kX], std::uint8_t(v - kX + 1), true};
        return {&kCharset[v], std::uint8_t(v), v >= 0x80};
    }
    return {&kCharset[c], c, false};
}

// Accepts n as 0/1 or as the digits "0"/"1"; -1 for anything else.
int switch_value(std::uint8_t n) {
    if (n == 0 || n == '0') return 0;
    if (n == 1 || n == '1') return 1;
    return -1;
}

}  // namespace

VirtualPrinter::VirtualPrinter(PageSink& sink, PrinterOptions options)
    : options_(options), parser_(*this, diag_), paper_(options.paper, sink, options.top) {
    paper_.set_page_limit(options.max_pages);
    if (options.exact_form_length != 0) paper_.set_exact_length(options.exact_form_length);
}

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
    national_ = 0;
    if (options_.exact_form_length != 0)
        paper_.set_exact_length(options_.exact_form_length);
    else
        paper_.set_form_length(options_.paper.form_length);
}

void VirtualPrinter::refuse(const EscCommand& cmd, Args a, int n, const char* why) {
    std::uint8_t bytes[8] = {0x1B, cmd.code};
    int k = 2;
    for (int i = 0; i < n && k < 8; ++i) bytes[k++] = a[i];
    parser_.report(describe_bytes(bytes, k), why);
}

int VirtualPrinter::cell_width() const {
    const int cols = condensed_ ? (elite_ ? 12 : 14) : (elite_ ? 20 : 24);  // [1/240 in]
    return cols * kXPer240;
}

int VirtualPrinter::advance(const CharGlyph& g) const {
    const int wide = (double_width_ || one_line_wide_) ? 2 : 1;
    const int base = proportional_ ? g.prop_width * kXPer240 : cell_width();
    return (base + extra_space_) * wide;
}

void VirtualPrinter::line_feed(int rows) {
    paper_.feed(rows);
    x_ = left_;
    one_line_wide_ = false;
}

void VirtualPrinter::draw_glyph(const CharGlyph& g, int width) {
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
    auto [glyph, text, national] = national_glyph(national_, c);
    // The upper half in the code page the printer is set to.
    if (c >= 0x80) glyph = &page_glyph(*options_.code_page, c);
    const int width = advance(*glyph);
    // A character that does not fit starts a new line at the left margin.
    if (x_ + width > right_ && x_ > left_) line_feed(line_spacing_);
    draw_glyph(*glyph, width);
    paper_.mark_text({x_, 0, width, script_ ? 16 : kGlyphRows, text, national},
                     script_ == 2 ? 8 : 0);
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
    if (const EscCommand* cmd = find_control(c)) return (this->*cmd->run)(*cmd, nullptr, 0);
    parser_.report("unknown control code " + describe_bytes(&c, 1));
}

void VirtualPrinter::backspace(const EscCommand&, Args, int) {
    x_ = std::max(left_, x_ - (last_advance_ ? last_advance_ : cell_width()));
}

void VirtualPrinter::tab(const EscCommand&, Args, int) {
    horizontal_tab();
}

void VirtualPrinter::next_line(const EscCommand&, Args, int) {
    line_feed(line_spacing_);
}

void VirtualPrinter::next_form(const EscCommand&, Args, int) {
    paper_.form_feed();
    x_ = left_;
    one_line_wide_ = false;
}

void VirtualPrinter::carriage_return(const EscCommand&, Args, int) {
    paper_.print_line();
    x_ = left_;
}

const EscCommand* find_control(std::uint8_t code) {
    using P = VirtualPrinter;
    // The control codes, in the same form as the ESC commands (no arguments).
    static constexpr EscCommand kControls[] = {
        {0x08, 0, nullptr, &P::backspace},        // BS
        {0x09, 0, nullptr, &P::tab},              // HT
        {0x0A, 0, nullptr, &P::next_line},        // LF
        {0x0B, 0, nullptr, &P::next_line},        // VT: no vertical tab stops, so one line
        {0x0C, 0, nullptr, &P::next_form},        // FF
        {0x0D, 0, nullptr, &P::carriage_return},  // CR
        {0x0E, 0, nullptr, &P::one_line_wide},    // SO
        {0x0F, 0, nullptr, &P::set<&P::condensed_, true>},       // SI
        {0x12, 0, nullptr, &P::set<&P::condensed_, false>},      // DC2
        {0x14, 0, nullptr, &P::set<&P::one_line_wide_, false>},  // DC4
        // NUL, BEL, DC1 and DC3 do not touch the paper; CAN would cancel the
        // line buffer, but this printer strikes every character at once.
        {0x00, 0, nullptr, &P::ignore},
        {0x07, 0, nullptr, &P::ignore},
        {0x11, 0, nullptr, &P::ignore},
        {0x13, 0, nullptr, &P::ignore},
        {0x18, 0, nullptr, &P::ignore},
    };
    for (const EscCommand& c : kControls)
        if (c.code == code) return &c;
    return nullptr;
}

void VirtualPrinter::on_escape(const EscCommand& cmd, const std::uint8_t* a, int n) {
    (this->*cmd.run)(cmd, a, n);
}

// Initialising clears the line buffer as the margin commands do: data not
// yet printed is lost.
void VirtualPrinter::reset(const EscCommand&, Args, int) {
    paper_.drop_line();
    reset();
}

void VirtualPrinter::unsupported(const EscCommand& cmd, Args a, int n) {
    refuse(cmd, a, n, "not supported, ignored");
}

void VirtualPrinter::form_length(const EscCommand& cmd, Args a, int n) {
    // 1 to 127 lines, or 1 to 22 inches; never longer than 22 inches.
    const int rows = n == 2 ? a[1] * 216 : a[0] * line_spacing_;
    if (rows <= 0 || rows > 22 * 216 || (n == 1 && a[0] > 127))
        return refuse(cmd, a, n, "form length out of range, ignored");
    paper_.set_form_length(rows);
}

// A margin is set at the start of a line: what the line held before is given
// up (the printer clears its line buffer), and printing goes on from the left
// margin, wherever the head was.
void VirtualPrinter::left_margin(const EscCommand& cmd, Args a, int n) {
    const int left = kLineStart + a[0] * cell_width();
    if (left >= right_) return refuse(cmd, a, n, "left margin beyond the right one, ignored");
    paper_.drop_line();
    left_ = left;
    x_ = left_;
}

void VirtualPrinter::right_margin(const EscCommand& cmd, Args a, int n) {
    // The line holds 8 inches; a wider margin ends at the line's end.
    const int right = std::min(kLineStart + a[0] * cell_width(), kLineEnd);
    if (right <= left_) return refuse(cmd, a, n, "right margin before the left one, ignored");
    paper_.drop_line();
    right_ = right;
    x_ = left_;
}

void VirtualPrinter::international(const EscCommand& cmd, Args a, int n) {
    if (a[0] >= std::size(kNationalSets))
        return refuse(cmd, a, n, "no such character set, ignored");
    national_ = a[0];
}

void VirtualPrinter::switch_mode(const EscCommand& cmd, Args a, int n) {
    const int on = switch_value(a[0]);
    if (on < 0) return refuse(cmd, a, n, "argument out of range, ignored");
    if (cmd.code == 'W') double_width_ = on;
    if (cmd.code == 'S') script_ = on ? 2 : 1;
    if (cmd.code == '-') underline_ = on;
    if (cmd.code == 'p') proportional_ = on;
}

void VirtualPrinter::colour(const EscCommand& cmd, Args a, int n) {
    const int ink = a[0] >= '0' ? a[0] - '0' : a[0];
    if (ink < 0 || ink >= kInkCount) return refuse(cmd, a, n, "no such colour, ignored");
    ink_ = Ink(ink);
}

void VirtualPrinter::master_select(const EscCommand&, Args a, int) {
    const int v = a[0];
    elite_ = v & 1;
    proportional_ = v & 2;
    condensed_ = v & 4;
    emphasized_ = v & 8;
    double_strike_ = v & 16;
    double_width_ = v & 32;
    italic_ = v & 64;
    underline_ = v & 128;
}

void VirtualPrinter::absolute_position(const EscCommand&, Args a, int) {
    const int x = left_ + (a[0] | a[1] << 8) * 12;  // [1/60 in] from the left margin
    if (x <= right_) x_ = x;
}

void VirtualPrinter::relative_position(const EscCommand&, Args a, int) {
    const int d = static_cast<std::int16_t>(a[0] | a[1] << 8) * 6;  // [1/120 in], signed
    if (x_ + d >= left_ && x_ + d <= right_) x_ += d;
}

void VirtualPrinter::tab_every(const EscCommand&, Args a, int) {
    // ESC e 0 n: a tab stop every n characters; ESC e 1 n sets vertical
    // ones, which this printer does not keep.
    if (a[0] != 0 || a[1] == 0) return;
    tab_count_ = 0;
    for (int i = 1; i <= 32 && tab_count_ < 32; ++i) tabs_[tab_count_++] = i * a[1] * cell_width();
}

void VirtualPrinter::skip_across_or_down(const EscCommand&, Args a, int) {
    // ESC f 0 n: n blanks across; ESC f 1 n: n lines down.
    if (a[0] == 0) {
        x_ = std::min(right_, x_ + a[1] * cell_width());
    } else {
        for (int i = 0; i < a[1]; ++i) line_feed(line_spacing_);
    }
}

void VirtualPrinter::assign_density(const EscCommand& cmd, Args a, int n) {
    static constexpr char kSlots[] = "KLYZ";
    for (int slot = 0; slot < 4; ++slot)
        if (a[0] == kSlots[slot] && a[1] <= 7) {
            assigned_[slot] = a[1];
            return;
        }
    refuse(cmd, a, n, "cannot reassign, ignored");
}

void VirtualPrinter::tab_list(const EscCommand&, Args values, int n) {
    // Tab stops in characters of the current pitch, ascending; the list ends
    // at the first value not above the one before it.
    tab_count_ = 0;
    int last = 0;
    for (int i = 0; i < n && values[i] > last; ++i) {
        tabs_[tab_count_++] = values[i] * cell_width();
        last = values[i];
    }
}

void VirtualPrinter::graphics(const EscCommand& cmd, Args a, int) {
    int m = a[0];  // ESC * m
    if (cmd.code == 'K') m = assigned_[0];
    if (cmd.code == 'L') m = assigned_[1];
    if (cmd.code == 'Y') m = assigned_[2];
    if (cmd.code == 'Z') m = assigned_[3];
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
    paper_.strike_column(x_, bits, ink_);
    x_ += step_;
}

namespace {

long word_at(const std::uint8_t* a, int i) {
    return long(a[i]) | long(a[i + 1]) << 8;
}

// What follows the arguments of the commands with data.
EscTail columns_at_0(const std::uint8_t* a, int) {
    return {EscTail::kColumns, word_at(a, 0)};
}

EscTail bit_image(const std::uint8_t* a, int) {  // ESC * m nL nH
    const long columns = word_at(a, 1);
    if (a[0] <= 7) return {EscTail::kColumns, columns};
    // 32 to 40: the 24-dot densities, three bytes a column; those a 24-pin
    // printer lacks are sent with that data too (Ghostscript's epson device
    // sends 35 at 240 by 216 dpi).
    if (a[0] >= 32 && a[0] <= 40)
        return {EscTail::kSkip, columns * 3, "graphics for another head skipped"};
    if (a[0] >= 71 && a[0] <= 73)
        return {EscTail::kSkip, columns * 6, "graphics for another head skipped"};
    return {EscTail::kSkip, columns, "unknown density, data skipped"};
}

EscTail nine_pin(const std::uint8_t* a, int) {  // two bytes a column
    return {EscTail::kSkip, word_at(a, 1) * 2, "9-pin graphics skipped"};
}

EscTail user_characters(const std::uint8_t* a, int) {
    // Characters n to m: an attribute byte and 11 columns each.
    const long chars = a[2] >= a[1] ? a[2] - a[1] + 1 : 0;
    return {EscTail::kSkip, chars * 12, "user-defined characters skipped"};
}

EscTail extended(const std::uint8_t* a, int) {
    return {EscTail::kSkip, word_at(a, 1), "extended command skipped"};
}

EscTail raster(const std::uint8_t* a, int) {  // ESC . c v h m nL nH: m rows of n dots
    return {EscTail::kSkip, (word_at(a, 4) + 7) / 8 * a[3], "raster graphics skipped"};
}

EscTail form_length_in_inches(const std::uint8_t* a, int n) {  // ESC C 0 n
    return n == 1 && a[0] == 0 ? EscTail{EscTail::kMoreArgs, 1} : EscTail{};
}

template <int max>
EscTail list(const std::uint8_t*, int) {
    return {EscTail::kList, max};
}

}  // namespace

const EscCommand* find_escape(std::uint8_t code) {
    using P = VirtualPrinter;
    static constexpr EscCommand kCommands[] = {
        // Reset and type styles.
        {'@', 0, nullptr, &P::reset},
        {'E', 0, nullptr, &P::set<&P::emphasized_, true>},
        {'F', 0, nullptr, &P::set<&P::emphasized_, false>},
        {'G', 0, nullptr, &P::set<&P::double_strike_, true>},
        {'H', 0, nullptr, &P::set<&P::double_strike_, false>},
        {'4', 0, nullptr, &P::set<&P::italic_, true>},
        {'5', 0, nullptr, &P::set<&P::italic_, false>},
        {'P', 0, nullptr, &P::set<&P::elite_, false>},
        {'M', 0, nullptr, &P::set<&P::elite_, true>},
        {0x0F, 0, nullptr, &P::set<&P::condensed_, true>},
        {0x0E, 0, nullptr, &P::one_line_wide},
        {'T', 0, nullptr, &P::no_script},
        {'W', 1, nullptr, &P::switch_mode},
        {'S', 1, nullptr, &P::switch_mode},
        {'-', 1, nullptr, &P::switch_mode},
        {'p', 1, nullptr, &P::switch_mode},
        {'!', 1, nullptr, &P::master_select},
        {'r', 1, nullptr, &P::colour},
        {' ', 1, nullptr, &P::space},
        {'R', 1, nullptr, &P::international},
        // Vertical movement and the form.
        {'0', 0, nullptr, &P::spacing<27>},
        {'1', 0, nullptr, &P::spacing<21>},
        {'2', 0, nullptr, &P::spacing<36>},
        {'3', 1, nullptr, &P::spacing_216},
        {'A', 1, nullptr, &P::spacing_72},
        {'J', 1, nullptr, &P::feed_216},
        {'C', 1, form_length_in_inches, &P::form_length},
        // Horizontal movement, margins and tabs.
        {'l', 1, nullptr, &P::left_margin},
        {'Q', 1, nullptr, &P::right_margin},
        {'$', 2, nullptr, &P::absolute_position},
        {'\\', 2, nullptr, &P::relative_position},
        {'e', 2, nullptr, &P::tab_every},
        {'f', 2, nullptr, &P::skip_across_or_down},
        {'D', 0, list<32>, &P::tab_list},
        // Dot graphics.
        {'K', 2, columns_at_0, &P::graphics},
        {'L', 2, columns_at_0, &P::graphics},
        {'Y', 2, columns_at_0, &P::graphics},
        {'Z', 2, columns_at_0, &P::graphics},
        {'*', 3, bit_image, &P::graphics},
        {'?', 2, nullptr, &P::assign_density},
        // Data of other heads and features, skipped by its length.
        {'^', 3, nine_pin, &P::ignore},
        {'&', 3, user_characters, &P::ignore},
        {'(', 3, extended, &P::ignore},
        {'.', 6, raster, &P::ignore},
        // Settings that change nothing on the paper of this printer: paper-out
        // detection, unidirectional and half-speed printing, character tables
        // (the characters are always those of code page 437), typeface and quality, skip over
        // perforation, vertical tabs, and so on.
        {'<', 0, nullptr, &P::ignore},
        {'8', 0, nullptr, &P::ignore},
        {'9', 0, nullptr, &P::ignore},
        {'#', 0, nullptr, &P::ignore},
        {'=', 0, nullptr, &P::ignore},
        {'>', 0, nullptr, &P::ignore},
        {'O', 0, nullptr, &P::ignore},
        {'6', 0, nullptr, &P::ignore},
        {'7', 0, nullptr, &P::ignore},
        {'U', 1, nullptr, &P::ignore},
        {'s', 1, nullptr, &P::ignore},
        {'x', 1, nullptr, &P::ignore},
        {'k', 1, nullptr, &P::ignore},
        {'t', 1, nullptr, &P::ignore},
        {'I', 1, nullptr, &P::ignore},
        {'a', 1, nullptr, &P::ignore},
        {'i', 1, nullptr, &P::ignore},
        {'/', 1, nullptr, &P::ignore},
        {'%', 1, nullptr, &P::ignore},
        {0x19, 1, nullptr, &P::ignore},
        {'N', 1, nullptr, &P::ignore},
        {':', 3, nullptr, &P::ignore},
        {'B', 0, list<16>, &P::ignore},
        {'b', 1, list<17>, &P::ignore},
        // Features of other printers, reported.
        {'g', 0, nullptr, &P::unsupported},
        {'j', 1, nullptr, &P::unsupported},
        {'w', 1, nullptr, &P::unsupported},
        {'q', 1, nullptr, &P::unsupported},
        {'+', 1, nullptr, &P::unsupported},
        {'m', 1, nullptr, &P::unsupported},
        {'c', 2, nullptr, &P::unsupported},
        {'X', 3, nullptr, &P::unsupported},
    };
    // Each code's place in the table, found without a search.
    static constexpr auto kIndex = [] {
        std::array<std::uint8_t, 256> index{};
        for (std::size_t i = 0; i < std::size(kCommands); ++i)
            index[kCommands[i].code] = std::uint8_t(i + 1);
        return index;
    }();
    static_assert(std::size(kCommands) < 255);
    const int at = kIndex[code];
    return at ? &kCommands[at - 1] : nullptr;
}

}  // namespace vls::escpview
