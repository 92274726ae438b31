/*
 * Turns a table of 256 glyphs into BDF text and back. The writer gives each glyph a bounding box
 * as high as the cell, while the reader takes boxes of other sizes and places them by the
 * baseline. read_bdf goes through the text line by line, leaves the lines of a character to
 * read_char and put_row, and collects the results by code page 437 code. The caller's table is
 * filled only after the whole text has been accepted, so a failed read leaves it as it was.
 */
#include "bdf.h"

#include <cstdio>
#include <optional>
#include <sstream>

#include "base/cp437.h"
#include "compile.h"

namespace vlsfont {

namespace {

constexpr int kDescent = kLineDots - kBaseline;

}  // namespace

std::string write_bdf(const std::array<CellGlyph, 256>& glyphs, const std::string& name) {
    std::string gaps;
    for (int c = 0; c < 256; ++c)
        if (glyphs[c].gap) gaps += (gaps.empty() ? "" : " ") + std::to_string(c);
    std::ostringstream o;
    // The number after STARTPROPERTIES must match the properties listed, so adding one means
    // raising the 12.
    o << "STARTFONT 2.1\n"
      << "COMMENT Velloset font " << name << ": one pixel per dot, 240 dpi across, 216 down\n"
      << "FONT -velloset-" << name << "-medium-r-normal--" << kLineDots
      << "-150-240-216-p-160-ibm-cp437\n"
      << "SIZE 15 240 216\n"
      << "FONTBOUNDINGBOX " << kMaxWidth << " " << kLineDots << " 0 " << -kDescent << "\n"
      << "STARTPROPERTIES 12\n"
      << "FAMILY_NAME \"" << name << "\"\n"
      << "WEIGHT_NAME \"Medium\"\n"
      << "PIXEL_SIZE " << kLineDots << "\n"
      << "POINT_SIZE 150\n"
      << "RESOLUTION_X 240\n"
      << "RESOLUTION_Y 216\n"
      << "DEFAULT_CHAR 63\n"
      << "FONT_ASCENT " << kBaseline << "\n"
      << "FONT_DESCENT " << kDescent << "\n"
      << "CHARSET_REGISTRY \"IBM\"\n"
      << "CHARSET_ENCODING \"CP437\"\n"
      << "VLS_GAP \"" << gaps << "\"\n"
      << "ENDPROPERTIES\n"
      << "CHARS 256\n";
    for (int c = 0; c < 256; ++c) {
        const CellGlyph& g = glyphs[c];
        char name_buf[16];
        std::snprintf(name_buf, sizeof name_buf, "cp%02X", c);
        // SWIDTH counts thousandths of the point size: a dot at 240 dpi is 0.3 points, which is 20
        // thousandths of 15 points.
        o << "STARTCHAR " << name_buf << "\nENCODING " << c << "\nSWIDTH " << g.width * 20
          << " 0\nDWIDTH " << g.width << " 0\nBBX " << g.width << " " << kLineDots << " 0 "
          << -kDescent << "\nBITMAP\n";
        int bytes = (g.width + 7) / 8;
        for (int y = 0; y < kLineDots; ++y) {
            for (int b = 0; b < bytes; ++b) {
                unsigned v = 0;
                // BDF has the leftmost dot in the highest bit; a row of a CellGlyph has it in the
                // lowest.
                for (int k = 0; k < 8; ++k)
                    if (g.dot(b * 8 + k, y)) v |= 0x80u >> k;
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02X", v);
                o << hex;
            }
            o << "\n";
        }
        o << "ENDCHAR\n";
    }
    o << "ENDFONT\n";
    return o.str();
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The lines of a BDF file, counted for the messages.
struct Lines {
    explicit Lines(const std::string& text) : in(text) {}
    std::istringstream in;
    std::string line;
    int number = 0;
    bool next() {
        if (!std::getline(in, line)) return false;
        ++number;
        return true;
    }
};

// One character from STARTCHAR to ENDCHAR.
struct BdfChar {
    // Stays -1 without an ENCODING line, and cp437_code then drops the character; a dwidth left at
    // -1 fails the width check instead.
    long encoding = -1;
    int dwidth = -1;
    CellGlyph glyph;
};

// Puts bitmap row `row` (hexadecimal digits) of a bounding box bw x bh at
// (bx, by) into the glyph; empty, or what is wrong.
std::string put_row(const std::string& hex, int row, int bw, int bh, int bx, int by, CellGlyph& g) {
    if (row >= bh) return "more bitmap rows than BBX says";
    // In 64 bits: the BBX numbers are the file's and may be anything an int
    // holds.
    long long y = kBaseline - (static_cast<long long>(by) + bh) + row;
    // Digits missing at the end of a row count as empty, and bits past bw are ignored.
    for (int c = 0; c < bw; ++c) {
        std::size_t digit = static_cast<std::size_t>(c / 4);
        if (digit >= hex.size()) break;
        int nibble = hex_digit(hex[digit]);
        if (nibble < 0) return "bitmap row is not hexadecimal";
        // The digit's highest bit is its leftmost dot: 4 is 0100 and sets the second of its four
        // columns.
        if (nibble >> (3 - c % 4) & 1) {
            long long x = static_cast<long long>(bx) + c;
            // Only ink is checked, so a box may reach out of the cell where it is empty.
            if (x < 0 || x >= kMaxWidth || y < 0 || y >= kLineDots)
                return "dot outside the 32 x 46 cell";
            g.set(static_cast<int>(x), static_cast<int>(y));
        }
    }
    return {};
}

// Reads the lines of a character after its STARTCHAR up to ENDCHAR; empty,
// or what is wrong.
std::string read_char(Lines& lines, BdfChar& ch) {
    int bw = 0, bh = 0, bx = 0, by = 0;
    bool bitmap = false;
    int row = 0;
    while (lines.next()) {
        std::istringstream v(lines.line);
        std::string k;
        v >> k;
        if (k == "ENDCHAR") break;
        // BBX has to come before BITMAP: with the box still 0 high, put_row refuses the first row.
        if (bitmap) {
            std::string why = put_row(k, row++, bw, bh, bx, by, ch.glyph);
            if (!why.empty()) return why;
        } else if (k == "ENCODING") {
            v >> ch.encoding;
        } else if (k == "DWIDTH") {
            v >> ch.dwidth;
        } else if (k == "BBX") {
            v >> bw >> bh >> bx >> by;
        } else if (k == "BITMAP") {
            bitmap = true;
        }
    }
    return {};
}

// The code page 437 code of an encoding (a Unicode one in an ISO10646
// font), or nothing for a character without one.
std::optional<int> cp437_code(long encoding, bool unicode) {
    if (encoding < 0) return std::nullopt;
    if (unicode) {
        if (auto c = vls::cp437_glyph_code(static_cast<char32_t>(encoding))) return *c;
        return std::nullopt;
    }
    if (encoding > 255) return std::nullopt;
    return static_cast<int>(encoding);
}

}  // namespace

bool read_bdf(const std::string& text, std::array<CellGlyph, 256>& glyphs, std::string* error) {
    Lines lines(text);
    bool unicode = false;
    std::array<std::optional<CellGlyph>, 256> got;
    std::string gap_list;
    auto bad = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lines.number) + ": " + why;
        return false;
    };
    if (!lines.next() || lines.line.rfind("STARTFONT", 0) != 0) {
        lines.number = 0;
        return bad("not a BDF file");
    }
    while (lines.next()) {
        std::istringstream w(lines.line);
        std::string key;
        w >> key;
        // Has to be known before the first STARTCHAR, as encodings are mapped while the characters
        // are read.
        if (key == "CHARSET_REGISTRY") {
            unicode = lines.line.find("ISO10646") != std::string::npos;
        } else if (key == "VLS_GAP") {
            auto a = lines.line.find('"'), b = lines.line.rfind('"');
            if (a != std::string::npos && b > a) gap_list = lines.line.substr(a + 1, b - a - 1);
        } else if (key == "STARTCHAR") {
            BdfChar ch;
            std::string why = read_char(lines, ch);
            if (!why.empty()) return bad(why);
            std::optional<int> code = cp437_code(ch.encoding, unicode);
            // Skipped before the width check, so an odd width in an unmapped character does not
            // fail the file; its bitmap has been checked by then.
            if (!code) continue;
            if (ch.dwidth < 1 || ch.dwidth > kMaxWidth) return bad("glyph width must be 1 to 32");
            ch.glyph.width = ch.dwidth;
            // At width 32 nothing can lie to the right, and shifting a 32-bit row by 32 would be
            // undefined. At width 2, a row of 111 leaves 1 and is refused.
            for (int y = 0; y < kLineDots; ++y)
                if (ch.dwidth < kMaxWidth && ch.glyph.rows[y] >> ch.dwidth)
                    return bad("ink right of the glyph width");
            // A code given twice keeps the later glyph.
            got[*code] = ch.glyph;
        }
    }
    // Waits for the end of the text because write_bdf puts the property ahead of the glyphs it
    // marks.
    std::istringstream gl(gap_list);
    for (int c; gl >> c;)
        if (c >= 0 && c < 256 && got[c]) got[c]->gap = true;
    CellGlyph blank = blank_glyph();
    // Copied after the gaps are set, so the codes filled from it carry the gap flag of '?' too;
    // without a '?' they are blank.
    CellGlyph fallback = got['?'] ? *got['?'] : blank;
    for (int c = 0; c < 256; ++c)
        glyphs[c] =
            got[c] ? *got[c] : (vls::is_printable(c) && !vls::is_blank(c) ? fallback : blank);
    return true;
}

}  // namespace vlsfont
