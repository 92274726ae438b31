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
        o << "STARTCHAR " << name_buf << "\nENCODING " << c << "\nSWIDTH " << g.width * 20
          << " 0\nDWIDTH " << g.width << " 0\nBBX " << g.width << " " << kLineDots << " 0 "
          << -kDescent << "\nBITMAP\n";
        int bytes = (g.width + 7) / 8;
        for (int y = 0; y < kLineDots; ++y) {
            for (int b = 0; b < bytes; ++b) {
                unsigned v = 0;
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

}  // namespace

bool read_bdf(const std::string& text, std::array<CellGlyph, 256>& glyphs, std::string* error) {
    std::istringstream in(text);
    std::string line;
    bool unicode = false;
    std::array<std::optional<CellGlyph>, 256> got;
    std::string gap_list;
    int line_no = 0;
    auto bad = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(line_no) + ": " + why;
        return false;
    };
    if (!std::getline(in, line) || line.rfind("STARTFONT", 0) != 0) return bad("not a BDF file");
    ++line_no;
    while (std::getline(in, line)) {
        ++line_no;
        std::istringstream w(line);
        std::string key;
        w >> key;
        if (key == "CHARSET_REGISTRY") {
            unicode = line.find("ISO10646") != std::string::npos;
        } else if (key == "VLS_GAP") {
            auto a = line.find('"'), b = line.rfind('"');
            if (a != std::string::npos && b > a) gap_list = line.substr(a + 1, b - a - 1);
        } else if (key == "STARTCHAR") {
            long encoding = -1;
            int dwidth = -1, bw = 0, bh = 0, bx = 0, by = 0;
            bool bitmap = false;
            CellGlyph g;
            int row = 0;
            while (std::getline(in, line)) {
                ++line_no;
                std::istringstream v(line);
                std::string k;
                v >> k;
                if (k == "ENDCHAR") break;
                if (bitmap) {
                    if (row >= bh) return bad("more bitmap rows than BBX says");
                    // In 64 bits: the BBX numbers are the file's and may be
                    // anything an int holds.
                    long long y = kBaseline - (static_cast<long long>(by) + bh) + row;
                    for (int c = 0; c < bw; ++c) {
                        std::size_t digit = static_cast<std::size_t>(c / 4);
                        if (digit >= k.size()) break;
                        int nibble = hex_digit(k[digit]);
                        if (nibble < 0) return bad("bitmap row is not hexadecimal");
                        if (nibble >> (3 - c % 4) & 1) {
                            long long x = static_cast<long long>(bx) + c;
                            if (x < 0 || x >= kMaxWidth || y < 0 || y >= kLineDots)
                                return bad("dot outside the 32 x 46 cell");
                            g.set(static_cast<int>(x), static_cast<int>(y));
                        }
                    }
                    ++row;
                } else if (k == "ENCODING") {
                    v >> encoding;
                } else if (k == "DWIDTH") {
                    v >> dwidth;
                } else if (k == "BBX") {
                    v >> bw >> bh >> bx >> by;
                } else if (k == "BITMAP") {
                    bitmap = true;
                }
            }
            std::optional<int> code;
            if (encoding >= 0 && unicode) {
                if (auto c = vls::cp437_glyph_code(static_cast<char32_t>(encoding))) code = *c;
            } else if (encoding >= 0) {
                code = encoding <= 255 ? static_cast<int>(encoding) : -1;
            }
            if (!code || *code < 0) continue;
            if (dwidth < 1 || dwidth > kMaxWidth) return bad("glyph width must be 1 to 32");
            g.width = dwidth;
            for (int y = 0; y < kLineDots; ++y)
                if (dwidth < kMaxWidth && g.rows[y] >> dwidth)
                    return bad("ink right of the glyph width");
            got[*code] = g;
        }
    }
    std::istringstream gl(gap_list);
    for (int c; gl >> c;)
        if (c >= 0 && c < 256 && got[c]) got[c]->gap = true;
    CellGlyph blank = blank_glyph();
    CellGlyph fallback = got['?'] ? *got['?'] : blank;
    for (int c = 0; c < 256; ++c)
        glyphs[c] =
            got[c] ? *got[c] : (vls::is_printable(c) && !vls::is_blank(c) ? fallback : blank);
    return true;
}

}  // namespace vlsfont
