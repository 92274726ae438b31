/*
 * Decodes a font file into glyph records and a list of problems, and converts between such records
 * and cell glyphs. A wrong size or identification text ends the reading at once, while a bad glyph
 * only moves it on to the next code, so one pass can report many glyphs. cell_glyphs takes up the
 * records that were read, and write_font_file goes the other way through the font builder.
 */
#include "font_file.h"

#include <cstdio>

#include "base/cp437.h"
#include "box_drawing.h"
#include "fonts/font_format.h"
#include "fonts/font_state.h"

namespace vlsfont {

using vls::u16;
using vls::u8;

std::string hex_code(int code) {
    char buf[8];
    // The mask limits the text to two digits, so -1 gives FFh.
    std::snprintf(buf, sizeof buf, "%02Xh", code & 0xFF);
    return buf;
}

FontFile read_font_file(const std::vector<u8>& bytes) {
    FontFile f;
    f.size = bytes.size();
    auto problem = [&](const std::string& s) { f.problems.push_back(s); };
    if (bytes.size() > vls::kFontFileMax) {
        problem("file has " + std::to_string(bytes.size()) + " bytes, more than 14037");
        return f;
    }
    if (bytes.size() < vls::kGlyphRecordsOffset) {
        problem("file has " + std::to_string(bytes.size()) +
                " bytes, too short for the glyph table");
        return f;
    }
    // The loader works on the whole area, the file's bytes followed by zeros.
    std::vector<u8> area(vls::kFontAreaRoom, 0);
    std::copy(bytes.begin(), bytes.end(), area.begin());
    vls::unscramble(area.data(), vls::kFontFileMax);
    // Byte 1 gets the expected value first, so the comparison below accepts whatever the file
    // holds there.
    area[1] = vls::kFontId[1];
    for (std::size_t i = 0; i < vls::kFontIdLength; ++i)
        if (area[i] != vls::kFontId[i]) {
            problem("identification text differs at byte " + std::to_string(i));
            return f;
        }
    for (int c = 0; c < 256; ++c) {
        u8 code = static_cast<u8>(c);
        std::size_t at =
            vls::kGlyphTableOffset + 2 * static_cast<std::size_t>(vls::glyph_entry_number(code));
        u16 entry = static_cast<u16>(area[at] | area[at + 1] << 8);
        // The cast wraps the sum to 16 bits: entry FFFFh with a bias of 2 leads to offset 1.
        u16 offset = static_cast<u16>(entry + vls::glyph_bias(code));
        f.offsets[c] = offset;
        std::string name = "code " + hex_code(c) + ": ";
        if (offset < vls::kGlyphRecordsOffset || offset >= bytes.size()) {
            problem(name + "table entry leads to offset " + std::to_string(offset) +
                    ", outside the glyph records");
            continue;
        }
        vls::Glyph g;
        std::size_t p = offset;
        int w = area[p] & 0x1F;
        // Five bits cannot hold 32, so 0 stands for it. A first byte of 23h means width 3 with the
        // gap set.
        g.width = w == 0 ? 32 : w;
        g.gap = area[p] & 0x20;
        ++p;
        bool more = true, ok = true;
        while (more) {
            // A strip is one header byte and one byte per column: at p = 100 and width 3 the file
            // needs 104 bytes. The test uses the file's size because the area continues past it,
            // and it also ends a chain whose headers always announce another strip.
            if (p + 1 + static_cast<std::size_t>(g.width) > bytes.size()) {
                problem(name + "strip " + std::to_string(g.strips.size()) +
                        " runs past the end of the file");
                ok = false;
                break;
            }
            u8 h = area[p];
            // Bit 7 announces another strip and bit 4 makes the row offset negative: 93h is offset
            // -3 with a strip to follow.
            more = h & 0x80;
            int m = h & 0x0F;
            vls::GlyphStrip s;
            s.row_offset = (h & 0x10) ? -m : m;
            s.columns.assign(area.begin() + static_cast<long>(p + 1),
                             area.begin() + static_cast<long>(p + 1 + g.width));
            g.strips.push_back(std::move(s));
            p += 1 + g.width;
        }
        if (!ok) continue;
        if (g.strips.size() > kMaxStrips)
            problem(name + std::to_string(g.strips.size()) + " strips; only 8 are rendered");
        for (std::size_t k = 0; k < g.strips.size(); ++k) {
            int row = kMainRow + g.strips[k].row_offset;
            if (row < 0 || row > 24)
                problem(name + "strip " + std::to_string(k) + " lies on row " +
                        std::to_string(row) + ", off the print line");
        }
        // Reached even when a strip count or row was reported, so a present record does not mean a
        // code without problems.
        f.records[c] = std::move(g);
    }
    return f;
}

std::array<CellGlyph, 256> cell_glyphs(const FontFile& font) {
    std::array<CellGlyph, 256> out;
    for (int c = 0; c < 256; ++c)
        if (font.records[c]) out[c] = from_record(*font.records[c]);
    return out;
}

std::vector<u8> write_font_file(const std::array<CellGlyph, 256>& glyphs, std::string* error,
                                const vls::CodePage& page) {
    vls::FontBuilder b;
    for (int c = 0; c < 256; ++c)
        b.set(static_cast<u8>(c), to_record(glyphs[c], is_joining_code(page, c)));
    return b.build(error);
}

}  // namespace vlsfont
