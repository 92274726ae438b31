#include "proportions.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

#include "accents.h"

namespace vlsfont {

namespace {

constexpr int kLine6 = 36;  // dot rows of a 6-lpi line

std::uint32_t columns(const CellGlyph& g) {
    std::uint32_t all = 0;
    for (auto r : g.rows) all |= r;
    return all;
}

// Printed columns: at 17 cpi two glyph columns print as one.
int printed(int columns, bool pairs) {
    return pairs ? (columns + 1) / 2 : columns;
}

int ink_width(const CellGlyph& g, bool pairs) {
    std::uint32_t all = columns(g);
    return all ? printed(32 - std::countl_zero(all) - std::countr_zero(all), pairs) : 0;
}

int ink_height(const CellGlyph& g) {
    return g.has_ink() ? g.bottom() - g.top() + 1 : 0;
}

// Width over height in inches: columns are 1/240 in, rows 1/216 in.
double aspect(const CellGlyph& g, bool pairs) {
    int h = ink_height(g);
    return h ? (ink_width(g, pairs) / 240.0) / (h / 216.0) : 0;
}

// Where a glyph's ink lies in its cell of `cell` printed columns, which
// centres the glyph as printing does: blank columns left and right. With
// cell 0, in proportional spacing: the glyph's width and the gap.
void sides(const CellGlyph& g, int cell, bool pairs, int& left, int& right) {
    std::uint32_t all = columns(g);
    if (!all) return void(left = right = 0);
    int first = std::countr_zero(all), last = 31 - std::countl_zero(all);
    if (pairs) first /= 2, last /= 2;
    int w = printed(g.width, pairs);
    int at = cell ? (cell - w) / 2 : 0;
    int advance = cell ? cell : g.width + (g.gap ? 5 : 0);
    left = at + first;
    right = advance - 1 - (at + last);
}

// Dots of a glyph and of its bold (the glyph ORed with itself two columns on).
int dots(const CellGlyph& g, bool bold) {
    int n = 0;
    for (auto r : g.rows) n += std::popcount(bold ? (r | r << 2) : r);
    return n;
}

// Dots across the first stroke of a dot row: dots less than four columns
// apart, the way a printer-safe stem is drawn.
int stroke(std::uint32_t row) {
    if (!row) return 0;
    int x = std::countr_zero(row), n = 0;
    for (int last = x; x < 32; ++x)
        if (row >> x & 1) {
            if (x - last >= 4) break;
            ++n, last = x;
        }
    return n;
}

}  // namespace

Proportions measure(const std::array<CellGlyph, 256>& g, int cpi) {
    Proportions p;
    p.cpi = cpi;
    const int cell = cpi == 17 ? 14 : cpi == 12 ? 20 : 24;
    const bool pairs = cpi == 17;
    const CellGlyph &H = g['H'], &x = g['x'], &n = g['n'], &l = g['l'];
    p.cap_height = ink_height(H);
    p.x_height = ink_height(x);
    p.x_to_cap = p.cap_height ? static_cast<double>(p.x_height) / p.cap_height : 0;
    p.h_aspect = aspect(H, pairs);
    for (int c = 'A'; c <= 'Z'; ++c)
        if (aspect(g[c], pairs) > p.widest_capital)
            p.widest_capital = aspect(g[c], pairs), p.widest = static_cast<char>(c);
    if (x.has_ink()) {
        std::uint32_t row = l.rows[static_cast<std::size_t>((x.top() + x.bottom()) / 2)];
        if (pairs) {  // the pairs that print
            std::uint32_t merged = 0;
            for (int k = 0; k < 16; ++k)
                if (row >> (2 * k) & 3u) merged |= 1u << k;
            row = merged;
        }
        p.stem = stroke(row);
    }
    sides(n, cell, pairs, p.side_left, p.side_right);
    int left = 0, right = 0;
    sides(n, 0, false, left, right);
    p.proportional_letter_space = left + right;
    p.proportional_word_space = left + right + 16;
    int dots_regular = 0, dots_bold = 0, letters = 0;
    for (int c = 0; c < 128; ++c) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter || !g[c].has_ink()) continue;
        sides(g[c], cell, pairs, left, right);
        p.side_spread = std::max(p.side_spread, std::abs(left - right));
        dots_regular += dots(g[c], false), dots_bold += dots(g[c], true), ++letters;
    }
    p.letter_space = p.side_left + p.side_right;
    p.word_space = p.letter_space + cell;
    int top = kLineDots, bottom = -1;
    for (char c : std::string("bdfhklt"))
        top = std::min(top, g[static_cast<unsigned char>(c)].top());
    for (char c : std::string("gjpqy"))
        bottom = std::max(bottom, g[static_cast<unsigned char>(c)].bottom());
    p.line_clearance = top + kLine6 - bottom - 1;
    // Accents: the rows between the accent and the letter's body, and whether
    // the body is the base letter's own.
    const int body = x.top() - 1;
    p.accent_gap = kLineDots;
    for (int c = 0x80; c <= 0xA4; ++c) {
        int b = accent_base(c);
        if (!b || !g[c].has_ink()) continue;
        ++p.accents;
        const CellGlyph& a = g[c];
        int body_top = body;
        while (body_top < kLineDots && g[b].rows[static_cast<std::size_t>(body_top)] == 0)
            ++body_top;
        int accent_bottom = -1;
        for (int y = 0; y < body_top; ++y)
            if (a.rows[static_cast<std::size_t>(y)]) accent_bottom = y;
        if (accent_bottom >= 0) p.accent_gap = std::min(p.accent_gap, body_top - accent_bottom - 1);
        bool same = true;
        for (int y = body_top; y < kLineDots; ++y)
            same &= a.rows[static_cast<std::size_t>(y)] == g[b].rows[static_cast<std::size_t>(y)];
        p.accents_on_base += same;
    }
    if (p.accents == 0) p.accent_gap = 0;
    if (letters) {
        p.dots_per_letter = static_cast<double>(dots_regular) / letters;
        p.bold_ratio = dots_regular ? static_cast<double>(dots_bold) / dots_regular : 0;
    }
    return p;
}

std::string describe(const Proportions& p) {
    char s[700];
    std::snprintf(s, sizeof s,
                  "cap height %d rows (%.3f in), x-height %d (%.2f of the cap), H %.2f as wide "
                  "as tall, widest capital %c %.2f, stem of l %d dots; at %d cpi %d and %d "
                  "columns beside n (sides differ by up to %d), letter space %d, word space %d; "
                  "proportional letter space %d, word space %d; %d rows clear of the next line "
                  "at 6 lpi; accents %d rows above the letter (%d of %d on the base letter's "
                  "body); %.0f dots a letter, bold style %.2fx",
                  p.cap_height, p.cap_height / 216.0, p.x_height, p.x_to_cap, p.h_aspect,
                  p.widest ? p.widest : '-', p.widest_capital, p.stem, p.cpi, p.side_left,
                  p.side_right, p.side_spread, p.letter_space, p.word_space,
                  p.proportional_letter_space, p.proportional_word_space, p.line_clearance,
                  p.accent_gap, p.accents_on_base, p.accents, p.dots_per_letter, p.bold_ratio);
    return s;
}

}  // namespace vlsfont
