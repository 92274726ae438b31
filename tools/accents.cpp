#include "accents.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <vector>

namespace vlsfont {

int accent_base(int code, const vls::CodePage& page) {
    struct Pair {
        char16_t letter, base;
    };
    // Small letters with their accent above, in the code pages of the sets.
    static constexpr Pair kLetters[] = {
        {u'ü', u'u'}, {u'é', u'e'}, {u'â', u'a'}, {u'ä', u'a'}, {u'à', u'a'}, {u'å', u'a'},
        {u'ê', u'e'}, {u'ë', u'e'}, {u'è', u'e'}, {u'ï', u'i'}, {u'î', u'i'}, {u'ì', u'i'},
        {u'ô', u'o'}, {u'ö', u'o'}, {u'ò', u'o'}, {u'û', u'u'}, {u'ù', u'u'}, {u'ÿ', u'y'},
        {u'á', u'a'}, {u'í', u'i'}, {u'ó', u'o'}, {u'ú', u'u'}, {u'ñ', u'n'}, {u'ã', u'a'},
        {u'õ', u'o'}, {u'ý', u'y'}, {u'ğ', u'g'}, {u'ů', u'u'}, {u'ć', u'c'}, {u'ő', u'o'},
        {u'ź', u'z'}, {u'ĺ', u'l'}, {u'ś', u's'}, {u'č', u'c'}, {u'ž', u'z'}, {u'ě', u'e'},
        {u'ń', u'n'}, {u'ň', u'n'}, {u'š', u's'}, {u'ŕ', u'r'}, {u'ű', u'u'}, {u'ř', u'r'},
        {u'ă', u'a'}, {u'ż', u'z'}, {u'ё', u'е'}, {u'й', u'и'}, {u'ά', u'α'}, {u'έ', u'ε'},
        {u'ή', u'η'}, {u'ί', u'ι'}, {u'ό', u'ο'}, {u'ύ', u'υ'}, {u'ώ', u'ω'}, {u'ϊ', u'ι'},
        {u'ϋ', u'υ'},
    };
    if (code < 0x80 || code > 0xFF) return 0;
    const char16_t u = page.unicode[static_cast<std::size_t>(code)];
    for (const Pair& p : kLetters)
        if (p.letter == u && u != 0)
            for (int b = 0; b < 256; ++b)
                if (page.unicode[static_cast<std::size_t>(b)] == p.base) return b;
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

void compose_accents(std::array<CellGlyph, 256>& glyphs, int gap, const vls::CodePage& page) {
    const int body = x_height_top(glyphs) - 1;  // round letters overshoot by a row
    if (body <= 0 || body >= kLineDots) return;
    for (int c = 0x80; c <= 0xFF; ++c) {
        const int b = accent_base(c, page);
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
