// Reading a font file back: unscrambling, the identification text, and every
// glyph record with its bounds checked against the file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "cell_glyph.h"
#include "fonts/font_builder.h"

namespace vlsfont {

struct FontFile {
    std::size_t size = 0;                                // bytes in the file
    std::array<vls::u16, 256> offsets{};                 // record offset of each code
    std::array<std::optional<vls::Glyph>, 256> records;  // absent when it runs out of the file
    std::vector<std::string> problems;                   // everything that check reports
};

// Reads and checks a font file's bytes. The problems are empty for a file the
// program loads and prints without reading outside it.
FontFile read_font_file(const std::vector<vls::u8>& bytes);

// The cell glyphs of a file with no problems.
std::array<CellGlyph, 256> cell_glyphs(const FontFile& font);

// Builds the font file for 256 cell glyphs; empty with `error` set when it
// does not fit.
// The box-drawing codes of `page` are stored as joining glyphs.
std::vector<vls::u8> write_font_file(const std::array<CellGlyph, 256>& glyphs, std::string* error,
                                     const vls::CodePage& page = vls::kCp437);

std::string hex_code(int code);  // "41h"

}  // namespace vlsfont
