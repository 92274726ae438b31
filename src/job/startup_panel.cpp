/*
 * Lays out the start-up panel as plain text and copies it into the screen's text memory.
 * build_startup_panel fills a caller's buffer with fixed-width rows, each closed by an LF, and
 * puts a NUL after the last. draw_startup_panel then walks that buffer by those two marks alone,
 * so the build must come first.
 */
#include "job/startup_panel.h"

#include <cstring>

namespace vls {

namespace {

constexpr u8 kLowerHalf = 0xDC, kLeftHalf = 0xDD, kRightHalf = 0xDE, kUpperHalf = 0xDF;

// Rows 3 to 22 inside the frame: a short usage summary.
constexpr const char* kBody[] = {
    "",
    "   Prints a text file on an ESC/P 8-pin dot-matrix printer, drawn",
    "   in the program's own fonts (FONT0 to FONT31) as dot graphics.",
    "",
    "   VLS80  inputfile [LPTx:] [/D] [/O] [/F] [/Q] [/L]",
    "",
    "     LPTx:  printer port, x = 1, 2 or 3 (default LPT1:)",
    "     /D     direct mode: the printer's own characters",
    "     /O     printer blanks for the blank left margin",
    "     /F     fast (120 dots per inch)",
    "     /Q     quality (240 dots per inch, the default)",
    "     /L     letter (each row printed twice)",
    "",
    "   In the text: backslash commands such as \\B bold, \\U underline,",
    "   \\0 to \\31 fonts; a line .EN starts the formatter (margins, pages,",
    "   headers and footers).",
    "",
    "   Ctrl-C stops printing.  More: man vls80, man 7 vls80, vls80 --help",
    "",
    "",
};
static_assert(sizeof kBody / sizeof kBody[0] == 20);

// Fills row r (kPanelWidth characters, then LF) at p.
void frame_row(u8* p, u8 fill) {
    std::memset(p, fill, kPanelWidth);
    p[kPanelWidth] = '\n';
}

// Text longer than 76 characters less indent is cut, so that the right border survives. indent may
// be at most 76, as the unsigned subtraction would wrap beyond that.
void text_row(u8* p, const char* text, std::size_t indent) {
    std::memset(p, ' ', kPanelWidth);
    p[0] = kLeftHalf;
    p[kPanelWidth - 1] = kRightHalf;
    std::size_t n = std::strlen(text);
    if (n > kPanelWidth - 2 - indent) n = kPanelWidth - 2 - indent;
    std::memcpy(p + 1 + indent, text, n);
    p[kPanelWidth] = '\n';
}

}  // namespace

void build_startup_panel(u8* area) {
    constexpr std::size_t kStride = kPanelWidth + 1;
    frame_row(area, kLowerHalf);
    text_row(area + kStride, "", 0);
    // Title: 19 blanks, "Velloset -  " and the version text.
    char title[64] = "                   Velloset -  ";
    // The 31 characters already in title and the 23 of kVersionText take 55 bytes with the NUL;
    // the array has room for a version text of up to 32 characters.
    std::strcat(title, kVersionText);
    text_row(area + 2 * kStride, title, 0);
    for (std::size_t r = 3; r <= 22; ++r) text_row(area + r * kStride, kBody[r - 3], 0);
    frame_row(area + 23 * kStride, kUpperHalf);
    area[kPanelRows * kStride] = 0;
}

void draw_startup_panel(Screen& screen, const u8* area, u16 segment) {
    const u8* p = area;
    for (u16 row = 0; *p != 0; ++row) {
        // 160 bytes are 80 cells of character and attribute, so the two cells to the right of the
        // 78 drawn keep what they held.
        u16 offset = static_cast<u16>(row * 160);
        for (; *p != '\n' && *p != 0; ++p, offset = static_cast<u16>(offset + 2))
            screen.write_screen(segment, offset, *p, 0x07);
        if (*p == '\n') ++p;
    }
}

}  // namespace vls
