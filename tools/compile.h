// Compiling a font: glyphs from outline or bitmap fonts (through FreeType) or
// from a BDF file, box drawing from the compiler, fallback sources for codes
// the first source lacks, and the size check.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "cell_glyph.h"
#include "raster.h"

namespace vlsfont {

struct BuildOptions {
    std::vector<FaceOptions> sources;  // the first one, then fallbacks in order
    int box_width = 24;             // width of the drawn box glyphs; 0 takes them from the sources
    std::array<bool, 256> codes{};  // printable codes wanted; the others print as the fallback
    int fallback_code = '?';        // glyph for wanted codes that no source has
    int accent_gap = -1;            // accented small letters composed with this many empty rows
                                    // between accent and letter; -1 keeps them as rendered
    // The code page the font is for: the character each code holds.
    const vls::CodePage* code_page = &vls::kCp437;
};

// All printable codes.
std::array<bool, 256> all_codes();
// Parses "20-7E,A0,B3-DA" (hexadecimal codes and ranges); false on a bad list.
bool parse_codes(const std::string& text, std::array<bool, 256>& codes);

struct Compiled {
    std::array<CellGlyph, 256> glyphs;
    std::vector<std::string> notes;  // per code: source used, squeezing, clipping
    std::vector<int> missing;        // wanted codes that no source has
};

// Compiles the glyphs; false with `error` set when a source cannot be opened.
bool compile(const BuildOptions& options, Compiled& out, std::string* error);

// Builds the file; when it does not fit, empty with `error` saying by how much
// and which codes cost most.
std::vector<vls::u8> pack(const std::array<CellGlyph, 256>& glyphs, std::string* error,
                          const vls::CodePage& page = vls::kCp437);

// The blank every font has: 16 columns, the gap flag, no ink (never read by
// the program, which advances a blank without looking at the font).
CellGlyph blank_glyph();

}  // namespace vlsfont
