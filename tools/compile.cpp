#include "compile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>

#include "accents.h"
#include "base/cp437.h"
#include "box_drawing.h"
#include "font_file.h"
#include "fonts/font_format.h"
#include "fonts/font_state.h"

namespace vlsfont {

std::array<bool, 256> all_codes() {
    std::array<bool, 256> codes{};
    for (int c = 0; c < 256; ++c) codes[c] = vls::is_printable(c);
    return codes;
}

bool parse_codes(const std::string& text, std::array<bool, 256>& codes) {
    codes.fill(false);
    // One hexadecimal code, the whole of `s`, 00 to FF.
    auto code = [](std::string_view s, unsigned& out) {
        const char* end = s.data() + s.size();
        auto [p, ec] = std::from_chars(s.data(), end, out, 16);
        return !s.empty() && ec == std::errc() && p == end && out <= 255;
    };
    std::stringstream in(text);
    std::string item;
    bool any = false;
    while (std::getline(in, item, ',')) {
        std::string_view v = item;
        std::size_t dash = v.find('-');
        unsigned lo = 0, hi = 0;
        if (!code(v.substr(0, dash), lo)) return false;
        hi = lo;
        if (dash != std::string_view::npos && !code(v.substr(dash + 1), hi)) return false;
        if (lo > hi) return false;
        for (unsigned c = lo; c <= hi; ++c) codes[c] = vls::is_printable(static_cast<int>(c));
        any = true;
    }
    return any;
}

CellGlyph blank_glyph() {
    CellGlyph g;
    g.width = 16;
    g.gap = true;
    return g;
}

bool compile(const BuildOptions& o, Compiled& out, std::string* error) {
    std::vector<std::unique_ptr<Face>> faces;
    for (const FaceOptions& f : o.sources) {
        faces.push_back(Face::open(f, error));
        if (!faces.back()) return false;
    }
    const vls::CodePage& page = *o.code_page;
    // The characters each limited source is for: its codes are those of code
    // page 437, so that one list means the same letters in every code page.
    std::vector<std::vector<char32_t>> limited_to(o.sources.size());
    for (std::size_t k = 0; k < o.sources.size(); ++k)
        for (int c = 0; c < 256; ++c)
            if (o.sources[k].limited && o.sources[k].only[c])
                limited_to[k].push_back(vls::code_page_glyph(vls::kCp437, c));
    auto limited_for = [&](std::size_t k, char32_t u) {
        return std::find(limited_to[k].begin(), limited_to[k].end(), u) != limited_to[k].end();
    };
    std::array<bool, 256> have{};
    for (int c = 0; c < 256; ++c) {
        // A code the code page leaves undefined prints the fallback glyph.
        if (!o.codes[c] || vls::is_blank(c) || vls::code_page_glyph(page, c) == 0) continue;
        if (o.box_width > 0 && is_joining_code(page, c)) {
            out.glyphs[c] = box_glyph(joining_437_code(page, c), o.box_width);
            have[c] = true;
            continue;
        }
        // The sources limited to some codes first, then the others in order.
        std::vector<std::size_t> order;
        for (std::size_t k = 0; k < faces.size(); ++k)
            if (o.sources[k].limited && limited_for(k, vls::code_page_glyph(page, c)))
                order.push_back(k);
        for (std::size_t k = 0; k < faces.size(); ++k)
            if (!o.sources[k].limited) order.push_back(k);
        for (std::size_t k : order) {
            if (have[c]) break;
            std::string note;
            // A face mapped by its own codes has code page 437's.
            char32_t key = vls::code_page_glyph(page, c);
            if (!faces[k]->unicode()) {
                auto code = vls::cp437_glyph_code(key);
                if (!code) continue;
                key = *code;
            }
            auto g = faces[k]->render(key, &note);
            if (!g || !g->has_ink()) continue;
            out.glyphs[c] = *g;
            have[c] = true;
            if (k > 0)
                note = "from " + faces[k]->options().path + (note.empty() ? "" : ", ") + note;
            if (!note.empty()) out.notes.push_back(hex_code(c) + ": " + note);
        }
        if (!have[c]) out.missing.push_back(c);
    }
    if (o.accent_gap >= 0) compose_accents(out.glyphs, o.accent_gap, page);
    // The underscore also draws underlines, one per character cell: it spans
    // the cell (the box width) so that underlines join.
    if (have['_'] && o.box_width > 0) {
        CellGlyph& u = out.glyphs['_'];
        // Underlines print 4 rows lower: keep them on the print line.
        for (int lift = u.bottom() - (kLineDots - 1 - 4); lift > 0; --lift)
            std::rotate(u.rows.begin(), u.rows.begin() + 1, u.rows.end());
        u.width = o.box_width;
        u.gap = false;
        for (auto& r : u.rows)
            if (r) r = o.box_width == kMaxWidth ? ~0u : (1u << o.box_width) - 1;
    }
    // The blank's advance in proportional spacing comes from the program, not
    // the font; the record is there for the tools and for completeness.
    CellGlyph blank = blank_glyph();
    CellGlyph fallback = have[o.fallback_code] ? out.glyphs[o.fallback_code] : blank;
    for (int c = 0; c < 256; ++c) {
        if (have[c]) continue;
        out.glyphs[c] = (vls::is_blank(c) || !vls::is_printable(c)) ? blank : fallback;
    }
    return true;
}

std::vector<vls::u8> pack(const std::array<CellGlyph, 256>& glyphs, std::string* error,
                          const vls::CodePage& page) {
    std::string why;
    std::vector<vls::u8> file = write_font_file(glyphs, &why, page);
    if (!file.empty() || !error) return file;
    // Say what does not fit: the size, the codes whose records fall beyond the
    // limit (in the order records are written), and the costliest records.
    std::size_t at = vls::kGlyphRecordsOffset;
    std::vector<const CellGlyph*> written;
    std::vector<std::pair<std::size_t, int>> costs;
    std::string beyond;
    for (int c = 0; c < 256; ++c) {
        bool shared = std::any_of(written.begin(), written.end(),
                                  [&](const CellGlyph* g) { return *g == glyphs[c]; });
        if (shared) continue;
        written.push_back(&glyphs[c]);
        std::size_t n = vls::record_size(to_record(glyphs[c], is_joining_code(page, c)));
        costs.push_back({n, c});
        at += n;
        if (at > vls::kFontFileMax) beyond += " " + hex_code(c);
    }
    if (at <= vls::kFontFileMax) {
        *error = why;
        return {};
    }
    std::stable_sort(costs.begin(), costs.end(),
                     [](auto& a, auto& b) { return a.first > b.first; });
    std::string s = "font needs " + std::to_string(at) + " bytes, " +
                    std::to_string(at - vls::kFontFileMax) +
                    " more than the 14037 a font file may have; codes that do not fit:" + beyond +
                    "; largest glyphs:";
    for (std::size_t i = 0; i < 8 && i < costs.size(); ++i)
        s += " " + hex_code(costs[i].second) + " (" + std::to_string(costs[i].first) + " bytes)";
    *error = s;
    return {};
}

}  // namespace vlsfont
