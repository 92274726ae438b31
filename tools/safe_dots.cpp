#include "safe_dots.h"

#include <array>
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

// One row made safe. `above` and `below` are the dot rows next to it, which
// say where a lone dot that must move belongs.
Row safe_row(const Row& row, const Row& above, const Row& below, int width) {
    std::vector<Run> runs = runs_of(row, width);
    Row out{};
    for (std::size_t i = 0; i < runs.size();) {
        // A cluster: runs whose dots lie less than four columns apart.
        std::size_t j = i + 1;
        while (j < runs.size() && runs[j].first - runs[j - 1].last <= 3) ++j;
        int cost[2] = {0, 0};
        for (std::size_t k = i; k < j; ++k)
            for (int p = 0; p < 2; ++p)
                cost[p] += (runs[k].first % 2 != p) + (runs[k].last % 2 != p);
        int first_parity = runs[i].first % 2;
        int p = cost[first_parity] <= cost[1 - first_parity] ? first_parity : 1 - first_parity;
        for (std::size_t k = i; k < j; ++k) {
            const Run& r = runs[k];
            bool any = false;
            for (int x = r.first; x <= r.last; ++x)
                if (x % 2 == p) out[x] = true, any = true;
            if (any) continue;
            // A lone dot of the other parity: one column aside, towards the
            // ink of the rows around it.
            int l = r.first - 1, rt = r.first + 1;
            bool l_ok = l >= 0, r_ok = rt < width;
            bool l_ink = l_ok && (above[l] || below[l]);
            bool r_ink = r_ok && (above[rt] || below[rt]);
            out[(l_ok && (l_ink || !r_ink || !r_ok)) ? l : rt] = true;
        }
        i = j;
    }
    // Moved dots may come near another cluster: drop what still conflicts.
    for (int x = 0; x < width; ++x)
        if (out[x] && ((x >= 1 && out[x - 1]) || (x >= 3 && out[x - 3]))) out[x] = false;
    return out;
}

}  // namespace

void make_printer_safe(CellGlyph& g, bool pair) {
    int width = pair ? (g.width + 1) / 2 : g.width;
    std::array<Row, kLineDots> rows{};
    for (int y = 0; y < kLineDots; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.dot(x, y)) rows[y][pair ? x / 2 : x] = true;
    const Row none{};
    for (int y = 0; y < kLineDots; ++y) {
        if (!g.rows[y]) continue;
        Row safe = safe_row(rows[y], y >= 1 ? rows[y - 1] : none,
                            y + 1 < kLineDots ? rows[y + 1] : none, width);
        g.rows[y] = 0;
        for (int x = 0; x < width; ++x)
            if (safe[x]) g.set(pair ? 2 * x : x, y);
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
    return n;
}

}  // namespace vlsfont
