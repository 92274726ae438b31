#include "box_drawing.h"

#include <algorithm>
#include <array>

namespace vlsfont {

namespace {

constexpr int kTop = 12;     // first dot row of the cell
constexpr int kBottom = 45;  // last dot row; the next line's row 12 follows 3 rows on
constexpr int kMid = 24;     // horizontal lines; doubles 3 rows above and below
constexpr int kDouble = 3;   // half the spacing of double lines [dots]

// Arms of a box code: weight up, down, left, right (0 none, 1 single, 2 double).
struct Arms {
    int up, down, left, right;
};

constexpr std::array<Arms, 40> kArms = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0},  // B3 B4 B5 B6
    {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0},  // B7 B8 B9 BA
    {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},  // BB BC BD BE
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1},  // BF C0 C1 C2
    {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2},  // C3 C4 C5 C6
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},  // C7 C8 C9 CA
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},  // CB CC CD CE
    {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1},  // CF D0 D1 D2
    {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},  // D3 D4 D5 D6
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},  // D7 D8 D9 DA
}};

// How far a line of an arm reaches past the centre line of the arms across
// (negative: it stops short). `offset` is the line's distance from the arm's
// centre line; `cross_lo` and `cross_hi` are the weights of the crossing arms
// on the side of negative and of positive offsets; `opposite` is the weight of
// the arm straight across. Lines meet single lines at the centre; against a
// double they stop at its near line, or run to its far line where the double
// ends at this line.
int reach(int weight, int offset, int cross_lo, int cross_hi, int opposite) {
    if (std::max(cross_lo, cross_hi) < 2) return 0;
    if (weight == 1) {
        if (cross_lo == 2 && cross_hi == 2) return opposite == 1 ? 0 : -kDouble;
        return kDouble;
    }
    return (offset < 0 ? cross_lo : cross_hi) ? -kDouble : kDouble;
}

void hline(CellGlyph& g, int y, int x0, int x1) {
    for (int x = std::max(0, x0); x <= std::min(g.width - 1, x1); ++x) g.set(x, y);
}

void vline(CellGlyph& g, int x, int y0, int y1) {
    for (int y = std::max(kTop, y0); y <= std::min(kBottom, y1); ++y)
        if ((y - kTop) % 3 == 0) g.set(x, y);
}

void shade(CellGlyph& g, int period) {
    for (int y = kTop, i = 0; y <= kBottom; y += 3, ++i)
        for (int x = 0; x < g.width; ++x)
            if ((x + (i % 2) * (period / 2)) % period == 0) g.set(x, y);
}

void block(CellGlyph& g, int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; y += 3) hline(g, y, x0, x1);
}

// The integral's stem on the centre column (two columns wide, printed as one
// with the dot's own width) over the whole line pitch, ending in a hook that
// curls out from the stem at the free end.
void integral(CellGlyph& g, bool top, int cx) {
    int stem = cx - 1;
    if (top) {
        vline(g, stem, kTop + 9, kBottom);
        g.set(stem + 2, kTop + 6);
        g.set(stem + 4, kTop + 3);
        hline(g, kTop, stem + 6, stem + 8);
        g.set(stem + 10, kTop + 3);
    } else {
        vline(g, stem, kTop, kBottom - 9);
        g.set(stem - 2, kBottom - 6);
        g.set(stem - 4, kBottom - 3);
        hline(g, kBottom, stem - 8, stem - 6);
        g.set(stem - 10, kBottom - 3);
    }
}

}  // namespace

int joining_437_code(const vls::CodePage& page, int c) {
    if (!is_joining_code(page, c)) return 0;
    return *vls::cp437_glyph_code(page.unicode[static_cast<std::size_t>(c)]);
}

CellGlyph box_glyph(int code, int width) {
    CellGlyph g;
    g.width = width;
    int cx = (width - 1) / 2, last = width - 1;
    switch (code) {
        case 0xB0:
            shade(g, 6);
            return g;
        case 0xB1:
            shade(g, 4);
            return g;
        case 0xB2:
            shade(g, 2);
            return g;
        case 0xDB:
            block(g, 0, last, kTop, kBottom);
            return g;
        case 0xDC:
            block(g, 0, last, kTop + 18, kBottom);
            return g;
        case 0xDD:
            block(g, 0, cx, kTop, kBottom);
            return g;
        case 0xDE:
            block(g, cx + 1, last, kTop, kBottom);
            return g;
        case 0xDF:
            block(g, 0, last, kTop, kTop + 15);
            return g;
        case 0xF4:  // top half: a hook to the right, the stem down to the next line
        case 0xF5:  // bottom half: the stem from the line above, a hook to the left
            integral(g, code == 0xF4, cx);
            return g;
        default:
            break;
    }
    if (code < 0xB3 || code > 0xDA) return g;
    Arms a = kArms[static_cast<std::size_t>(code - 0xB3)];
    auto offsets = [](int weight) {
        return weight == 2 ? std::array<int, 2>{-kDouble, kDouble} : std::array<int, 2>{0, 0};
    };
    // Horizontal arms: lines at kMid + offset, from the cell edge to the crossing.
    for (int side : {-1, 1}) {
        int weight = side < 0 ? a.left : a.right;
        if (!weight) continue;
        int opposite = side < 0 ? a.right : a.left;
        for (int off : offsets(weight)) {
            int r = reach(weight, off, a.up, a.down, opposite);
            if (side < 0)
                hline(g, kMid + off, 0, cx + r);
            else
                hline(g, kMid + off, cx - r, last);
        }
    }
    for (int side : {-1, 1}) {
        int weight = side < 0 ? a.up : a.down;
        if (!weight) continue;
        int opposite = side < 0 ? a.down : a.up;
        for (int off : offsets(weight)) {
            int r = reach(weight, off, a.left, a.right, opposite);
            if (side < 0)
                vline(g, cx + off, kTop, kMid + r);
            else
                vline(g, cx + off, kMid - r, kBottom);
        }
    }
    return g;
}

}  // namespace vlsfont
