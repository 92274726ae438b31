#include "cell_glyph.h"

#include <algorithm>
#include <utility>

namespace vlsfont {

bool CellGlyph::has_ink() const {
    for (auto r : rows)
        if (r) return true;
    return false;
}

int CellGlyph::top() const {
    for (int y = 0; y < kLineDots; ++y)
        if (rows[y]) return y;
    return kLineDots;
}

int CellGlyph::bottom() const {
    for (int y = kLineDots; y-- > 0;)
        if (rows[y]) return y;
    return -1;
}

namespace {

// Highest strip row of each row class that still lies on the print line.
constexpr std::array<int, 3> kLowRow = {24, 22, 23};

struct Strip {
    int row;
    std::vector<vls::u8> columns;
};

// Puts dot (x, y) into the strip on `row`, which must reach it.
void put(Strip& s, int x, int y) {
    int bit = 7 - (y - s.row) / 3;
    s.columns[static_cast<std::size_t>(x)] |= static_cast<vls::u8>(1 << bit);
}

bool covers(int row, int y) {
    return y >= row && y <= row + 21 && (y - row) % 3 == 0;
}

// Strips on `main_rows` (one per class, always present) and, for dots they do
// not reach, on `extra_rows` (added only when they get ink).
std::vector<Strip> cut(const CellGlyph& g, const std::array<int, 3>& main_rows,
                       const std::array<std::array<int, 3>, 2>& extra_rows) {
    std::vector<Strip> strips;
    for (int row : main_rows) strips.push_back({row, std::vector<vls::u8>(g.width, 0)});
    std::vector<Strip> extras;
    for (const auto& rows : extra_rows)
        for (int row : rows) extras.push_back({row, std::vector<vls::u8>(g.width, 0)});
    std::array<bool, 6> used{};
    for (int y = 0; y < kLineDots; ++y) {
        for (int x = 0; x < g.width; ++x) {
            if (!g.dot(x, y)) continue;
            bool done = false;
            for (Strip& s : strips)
                if (!done && covers(s.row, y)) put(s, x, y), done = true;
            for (std::size_t k = 0; k < extras.size() && !done; ++k)
                if (covers(extras[k].row, y)) put(extras[k], x, y), used[k] = true, done = true;
        }
    }
    for (std::size_t k = 0; k < extras.size(); ++k)
        if (used[k]) strips.push_back(std::move(extras[k]));
    return strips;
}

// Strips of row class 0 only, on the fewest of rows 0, 12 and 24 that reach
// every dot; empty when a dot lies in another class.
std::vector<Strip> cut_class0(const CellGlyph& g) {
    if (!g.has_ink()) return {};
    for (int y = 0; y < kLineDots; ++y)
        if (y % 3 && g.rows[y]) return {};
    int top = g.top(), bottom = g.bottom();
    std::vector<int> rows;
    if (top >= 24)
        rows = {24};
    else if (top >= 12 && bottom <= 33)
        rows = {12};
    else if (bottom <= 21)
        rows = {0};
    else if (top >= 12)
        rows = {12, 24};
    else if (bottom <= 33)
        rows = {0, 12};
    else
        rows = {0, 24};
    std::vector<Strip> strips;
    for (int row : rows) strips.push_back({row, std::vector<vls::u8>(g.width, 0)});
    for (int y = 0; y < kLineDots; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.dot(x, y))
                for (Strip& s : strips)
                    if (covers(s.row, y)) {
                        put(s, x, y);
                        break;
                    }
    return strips;
}

}  // namespace

void pin_pitch_outside(CellGlyph& g) {
    // Up to the row of class 0 at or above it; below, at or below it.
    for (int y = 0; y < kMainRow; ++y)
        if (y % 3 && g.rows[y]) g.rows[y - y % 3] |= std::exchange(g.rows[y], 0);
    for (int y = kLineDots; y-- > kMainRow + 24;)
        if (y % 3 && g.rows[y]) {
            int to = std::min(y + 3 - y % 3, kLineDots - 1 - (kLineDots - 1) % 3);
            g.rows[to] |= std::exchange(g.rows[y], 0);
        }
}

vls::Glyph to_record(const CellGlyph& g, bool joining) {
    std::vector<Strip> strips =
        cut(g, {kMainRow, kMainRow + 1, kMainRow + 2}, {{{0, 1, 2}, kLowRow}});
    if (strips.size() > kMaxStrips) strips = cut(g, {0, 1, 2}, {{kLowRow, kLowRow}});
    if (joining) {
        std::vector<Strip> thin = cut_class0(g);
        if (!thin.empty() && thin.size() < strips.size()) strips = std::move(thin);
    }
    vls::Glyph out;
    out.width = g.width;
    out.gap = g.gap;
    for (Strip& s : strips) out.strips.push_back({s.row - kMainRow, std::move(s.columns)});
    return out;
}

CellGlyph from_record(const vls::Glyph& record, int* lost) {
    CellGlyph g;
    g.width = record.width;
    g.gap = record.gap;
    for (const vls::GlyphStrip& s : record.strips) {
        int row = kMainRow + s.row_offset;
        for (std::size_t x = 0; x < s.columns.size(); ++x)
            for (int bit = 0; bit < 8; ++bit) {
                if (!(s.columns[x] >> bit & 1)) continue;
                int y = row + 3 * (7 - bit);
                if (y >= 0 && y < kLineDots && x < static_cast<std::size_t>(kMaxWidth))
                    g.set(static_cast<int>(x), y);
                else if (lost)
                    ++*lost;
            }
    }
    return g;
}

}  // namespace vlsfont
