#include "accents.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <vector>

namespace vlsfont {

int accent_base(int code) {
    struct Pair {
        unsigned char code, base;
    };
    static constexpr Pair kLetters[] = {
        {0x81, 'u'}, {0x82, 'e'}, {0x83, 'a'}, {0x84, 'a'}, {0x85, 'a'}, {0x86, 'a'},
        {0x88, 'e'}, {0x89, 'e'}, {0x8A, 'e'}, {0x8B, 'i'}, {0x8C, 'i'}, {0x8D, 'i'},
        {0x93, 'o'}, {0x94, 'o'}, {0x95, 'o'}, {0x96, 'u'}, {0x97, 'u'}, {0x98, 'y'},
        {0xA0, 'a'}, {0xA1, 'i'}, {0xA2, 'o'}, {0xA3, 'u'}, {0xA4, 'n'},
    };
    for (const Pair& p : kLetters)
        if (p.code == code) return p.base;
    return 0;
}

int x_height_top(const std::array<CellGlyph, 256>& glyphs) {
    return glyphs['x'].top();
}

namespace {

// The leftmost ink column of rows `from` on, or -1 without ink there.
int left_column(const CellGlyph& g, int from) {
    std::uint32_t all = 0;
    for (int y = std::max(from, 0); y < kLineDots; ++y) all |= g.rows[y];
    return all ? std::countr_zero(all) : -1;
}

}  // namespace

void compose_accents(std::array<CellGlyph, 256>& glyphs, int gap) {
    const int body = x_height_top(glyphs) - 1;  // round letters overshoot by a row
    if (body <= 0 || body >= kLineDots) return;
    for (int c = 0x80; c <= 0xA4; ++c) {
        const int b = accent_base(c);
        if (b == 0) continue;
        const CellGlyph& base = glyphs[b];
        CellGlyph& g = glyphs[c];
        int bl = left_column(base, body), gl = left_column(g, body);
        if (bl < 0 || gl < 0 || g.top() >= body) continue;
        // The accent: the glyph's dots above the body, lined up with the base
        // by the body's left edge.
        const int dx = bl - gl;
        std::array<std::uint32_t, kLineDots> accent{};
        int accent_bottom = -1;
        for (int y = 0; y < body; ++y) {
            std::uint32_t r = g.rows[y];
            r = dx >= 0 ? r << dx : r >> -dx;
            accent[y] = r;
            if (r) accent_bottom = y;
        }
        if (accent_bottom < 0) continue;
        int base_top = body;
        while (base_top < kLineDots && base.rows[base_top] == 0) ++base_top;
        // The accent's rows, top first, to stand with its last row on `low`.
        std::vector<std::uint32_t> rows;
        for (int y = 0; y <= accent_bottom; ++y)
            if (accent[y] || !rows.empty()) rows.push_back(accent[y]);
        const int low = std::min(accent_bottom, base_top - 1 - gap);
        // Above the main strips a glyph takes more strips (and bytes): an
        // accent that would reach there is pressed into the rows left below
        // them, two at least, by merging its most alike neighbouring rows.
        const int room = low - kMainRow + 1;
        while (room >= 2 && static_cast<int>(rows.size()) > room) {
            std::size_t best = 0;
            int best_shared = INT_MIN;
            for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
                int shared =
                    std::popcount(rows[k] & rows[k + 1]) - std::popcount(rows[k] ^ rows[k + 1]);
                if (shared > best_shared) best_shared = shared, best = k;
            }
            rows[best] |= rows[best + 1];
            rows.erase(rows.begin() + static_cast<long>(best) + 1);
        }
        CellGlyph out = base;
        for (int y = 0; y < body; ++y) out.rows[y] = 0;
        const int first = low - static_cast<int>(rows.size()) + 1;
        for (std::size_t k = 0; k < rows.size(); ++k)
            if (first + static_cast<int>(k) >= 0) out.rows[first + k] = rows[k];
        g = out;
    }
}

}  // namespace vlsfont
