#include "safe_dots.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace vlsfont {

namespace {

struct Run {
    int first, last;
};

// The dots of one row: the glyph's columns, or its column pairs.
using Row = std::array<bool, kMaxWidth>;

std::vector<Run> runs_of(const Row& row, int width) {
    std::vector<Run> runs;
    for (int x = 0; x < width; ++x) {
        if (!row[x]) continue;
        int e = x;
        while (e + 1 < width && row[e + 1]) ++e;
        runs.push_back({x, e});
        x = e;
    }
    return runs;
}

// The parity each column's cluster keeps in `ref` (-1 outside any): the one
// that keeps more run ends in place, on a tie that of the cluster's first
// column, so that stems stay straight from row to row.
std::array<int, kMaxWidth> cluster_parity(const Row& ref, int width) {
    std::array<int, kMaxWidth> parity;
    parity.fill(-1);
    std::vector<Run> runs = runs_of(ref, width);
    for (std::size_t i = 0; i < runs.size();) {
        // A cluster: runs whose dots lie less than four columns apart.
        std::size_t j = i + 1;
        while (j < runs.size() && runs[j].first - runs[j - 1].last <= 3) ++j;
        int cost[2] = {0, 0};
        for (std::size_t k = i; k < j; ++k)
            for (int p = 0; p < 2; ++p)
                cost[p] += (runs[k].first % 2 != p) + (runs[k].last % 2 != p);
        int first = runs[i].first % 2;
        int p = cost[first] <= cost[1 - first] ? first : 1 - first;
        for (int x = runs[i].first; x <= runs[j - 1].last; ++x) parity[x] = p;
        i = j;
    }
    return parity;
}

// `row` with each run kept at the parity its cluster has in `ref` (a row
// that holds it). `above` and `below` are the dot rows next to it, which say
// where a lone dot that must move belongs.
Row snap_row(const Row& row, const Row& ref, const Row& above, const Row& below, int width) {
    std::array<int, kMaxWidth> parity = cluster_parity(ref, width);
    Row out{};
    for (const Run& r : runs_of(row, width)) {
        int p = parity[r.first];
        bool any = false;
        for (int x = r.first; x <= r.last; ++x)
            if (x % 2 == p) out[x] = true, any = true;
        if (any) continue;
        // A lone dot of the other parity: one column aside, towards the ink
        // of the rows around it.
        int l = r.first - 1, rt = r.first + 1;
        bool l_ok = l >= 0, r_ok = rt < width;
        bool l_ink = l_ok && (above[l] || below[l]);
        bool r_ink = r_ok && (above[rt] || below[rt]);
        out[(l_ok && (l_ink || !r_ink || !r_ok)) ? l : rt] = true;
    }
    return out;
}

// Moved dots may come near another cluster: drops, left to right, every dot
// of `a` or `b` one or three columns on from a dot kept in either.
void drop_conflicts(Row& a, Row& b, int width) {
    Row kept{};
    for (int x = 0; x < width; ++x) {
        if (!a[x] && !b[x]) continue;
        if ((x >= 1 && kept[x - 1]) || (x >= 3 && kept[x - 3]))
            a[x] = b[x] = false;
        else
            kept[x] = true;
    }
}

}  // namespace

void make_printer_safe(CellGlyph& g, bool pair) {
    int width = pair ? (g.width + 1) / 2 : g.width;
    std::array<Row, kLineDots> rows{};
    for (int y = 0; y < kLineDots; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.dot(x, y)) rows[y][pair ? x / 2 : x] = true;
    const Row none{};
    std::array<Row, kLineDots> safe{};
    auto near = [&](int y) -> const Row& { return y >= 0 && y < kLineDots ? rows[y] : none; };
    for (int y = 0; y < kLineDots;) {
        // Half height prints dot rows 12 + 2k and 13 + 2k of the triple as
        // one row: those two keep the parities of their union.
        bool twin = y >= kMainRow && y + 1 < kMainRow + 24;
        if (twin) {
            Row both{};
            for (int x = 0; x < width; ++x) both[x] = rows[y][x] || rows[y + 1][x];
            safe[y] = snap_row(rows[y], both, near(y - 1), near(y + 1), width);
            safe[y + 1] = snap_row(rows[y + 1], both, near(y), near(y + 2), width);
            drop_conflicts(safe[y], safe[y + 1], width);
            y += 2;
        } else {
            safe[y] = snap_row(rows[y], rows[y], near(y - 1), near(y + 1), width);
            Row unused{};
            drop_conflicts(safe[y], unused, width);
            y += 1;
        }
    }
    for (int y = 0; y < kLineDots; ++y) {
        g.rows[y] = 0;
        for (int x = 0; x < width; ++x)
            if (safe[y][x]) g.set(pair ? 2 * x : x, y);
    }
}

AdjacentDots count_adjacent(const CellGlyph& g) {
    AdjacentDots n;
    for (int y = 0; y < kLineDots; ++y)
        for (int x = 0; x + 1 < g.width; ++x) {
            if (!g.dot(x, y)) continue;
            if (g.dot(x + 1, y)) ++n.neighbours;
            if (g.dot(x + 3, y)) ++n.under_bold;
        }
    // Half height prints dot rows 12 + 2k and 13 + 2k of the triple as one.
    for (int y = kMainRow; y + 1 < kMainRow + 24; y += 2) {
        std::uint32_t row = g.rows[y] | g.rows[y + 1];
        n.half_height += std::popcount(row & row >> 1) + std::popcount(row & row >> 3);
    }
    return n;
}

}  // namespace vlsfont
