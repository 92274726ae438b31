/*
 * Turns glyphs into text drawings. show_glyph prints a record's strips straight from their column
 * bytes, then converts the record with from_record and draws the same glyph by dot rows, so the
 * two views can be compared. show_line starts from finished CellGlyphs and sets them side by side.
 * Both mark the baseline row with '-'.
 */
#include "show.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/cp437.h"
#include "font_file.h"

namespace vlsfont {

namespace {

std::string row_art(const CellGlyph& g, int y, int width) {
    std::string s;
    for (int x = 0; x < width; ++x) s += g.dot(x, y) ? '#' : '.';
    return s;
}

// Offsets count from kMainRow, so a strip at offset -12 is listed 12 rows above it.
std::string strip_rows(const vls::Glyph& r) {
    std::string s;
    for (const auto& st : r.strips) s += " " + std::to_string(kMainRow + st.row_offset);
    return s;
}

}  // namespace

std::string show_glyph(int code, const vls::Glyph& r) {
    char head[160];
    char32_t u = vls::cp437_glyph(code);
    std::snprintf(head, sizeof head, "%s U+%04X  width %d  gap %s  strips %zu on rows%s\n",
                  hex_code(code).c_str(), static_cast<unsigned>(u), r.width, r.gap ? "on" : "off",
                  r.strips.size(), strip_rows(r).c_str());
    std::string out = head;
    for (std::size_t k = 0; k < r.strips.size(); ++k) {
        const auto& st = r.strips[k];
        out += "  strip " + std::to_string(k) + " (row " +
               std::to_string(kMainRow + st.row_offset) + ")\n";
        // Bit 7 is drawn first, as the top dot: a column byte of 0x81 marks the first and last of
        // the eight lines.
        for (int bit = 7; bit >= 0; --bit) {
            out += "    ";
            for (vls::u8 c : st.columns) out += (c >> bit & 1) ? '#' : '.';
            out += '\n';
        }
    }
    CellGlyph g = from_record(r);
    // At least the 24 rows from kMainRow are shown; ink outside them widens the range.
    int top = std::min(g.top(), kMainRow), bottom = std::max(g.bottom(), kMainRow + 23);
    out += "  print line\n";
    for (int y = top; y <= bottom; ++y) {
        char lead[16];
        std::snprintf(lead, sizeof lead, "  %2d%c", y, y == kBaseline ? '-' : ' ');
        out += lead + row_art(g, y, r.width) + '\n';
    }
    return out;
}

std::string show_line(const std::array<CellGlyph, 256>& glyphs, const std::string& text) {
    // Positions as proportional spacing gives them (blank 21 dots, gap 5).
    std::vector<std::pair<int, const CellGlyph*>> placed;
    int x = 0;
    for (unsigned char ch : text) {
        if (ch == ' ') {
            x += 21;
            continue;
        }
        const CellGlyph& g = glyphs[ch];
        placed.push_back({x, &g});
        x += g.width + (g.gap ? 5 : 0);
    }
    // The limits start reversed, so a text that is empty or all blanks skips the drawing loop and
    // gives an empty string.
    int top = kLineDots, bottom = -1;
    for (auto& p : placed)
        top = std::min(top, p.second->top()), bottom = std::max(bottom, p.second->bottom());
    std::string out;
    for (int y = top; y <= bottom; ++y) {
        // x has already moved past the full width of each placed glyph, so at + i stays inside the
        // row.
        std::string row(static_cast<std::size_t>(x), ' ');
        for (auto& [at, g] : placed)
            for (int i = 0; i < g->width; ++i)
                if (g->dot(i, y)) row[static_cast<std::size_t>(at + i)] = '#';
        char lead[16];
        std::snprintf(lead, sizeof lead, "%2d%c", y, y == kBaseline ? '-' : ' ');
        out += lead + row + '\n';
    }
    return out;
}

}  // namespace vlsfont
