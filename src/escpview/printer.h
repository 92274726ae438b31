// The virtual 8-pin printer: interprets the parsed ESC/P stream, moves the
// head and the paper, and strikes the dots of characters and dot graphics on
// the page (see paper.h). Horizontal positions are kept in 1/720 inch from
// the paper's left edge, vertical ones in 1/216 inch, so that no movement
// rounds.
#pragma once

#include <array>
#include <cstdint>

#include "base/code_page.h"
#include "escpview/charset.h"
#include "escpview/escp_parser.h"
#include "escpview/paper.h"

namespace vls::escpview {

struct PrinterOptions {
    PaperSize paper = kLetter;
    // The form length exactly [fine units of base/paper_units.h], when it
    // need not be whole rows; 0: paper.form_length.
    std::int64_t exact_form_length = 0;
    // Print every dot of the high-speed densities, which the real head
    // cannot fire on neighbouring columns.
    bool ideal = false;
    // The sheet's top edge below the head's first position [1/216 in]
    // (negative: above it); see paper.h.
    int top = 0;
    // Sheets sent at most; the printer goes on reading but sends no more.
    long max_pages = 1L << 40;
    // The code page its own characters print in (set on the panel).
    const vls::CodePage* code_page = &vls::kCp437;
};

// The print line: 8 inches from a quarter inch off the paper's left edge.
inline constexpr int kLineStart = 180;                 // [1/720 in]
inline constexpr int kLineEnd = kLineStart + 8 * 720;  // [1/720 in]

class VirtualPrinter : private EscpHandler {
  public:
    VirtualPrinter(PageSink& sink, PrinterOptions options = {});

    void feed(const std::uint8_t* data, std::size_t n) { parser_.feed(data, n); }
    // Ends the input and sends the last page.
    void finish();

    // Notes a character that the stream printed as dot graphics: mark.x is
    // counted from the left margin (where a pass starts after CR), and the
    // cell's top lies `dy` rows below the head. A cell above the top of the
    // page belongs to a page already sent and is dropped.
    void mark_text(TextMark mark, int dy) {
        if (paper_.head_y() + dy < 0) return;
        mark.x += left_;
        paper_.mark_text(mark, dy);
    }

    const Diagnostics& diagnostics() const { return diag_; }
    const Paper& paper() const { return paper_; }
    int head_x() const { return x_; }  // [1/720 in] from the paper's left edge

  private:
    void on_char(std::uint8_t c) override;
    void on_control(std::uint8_t c) override;
    void on_escape(const EscCommand& cmd, const std::uint8_t* args, int n) override;
    void on_graphics_column(std::uint8_t bits) override;

    // The handlers of the command table (printer.cpp), one job each.
    friend const EscCommand* find_escape(std::uint8_t code);
    friend const EscCommand* find_control(std::uint8_t code);
    using Args = const std::uint8_t*;
    template <bool VirtualPrinter::*flag, bool on>
    void set(const EscCommand&, Args, int) {
        this->*flag = on;
    }
    template <int rows>
    void spacing(const EscCommand&, Args, int) {
        line_spacing_ = rows;
    }
    void reset(const EscCommand&, Args, int);
    void backspace(const EscCommand&, Args, int);
    void tab(const EscCommand&, Args, int);
    void next_line(const EscCommand&, Args, int);
    void next_form(const EscCommand&, Args, int);
    void carriage_return(const EscCommand&, Args, int);
    void ignore(const EscCommand&, Args, int) {}
    void unsupported(const EscCommand& cmd, Args a, int n);
    void no_script(const EscCommand&, Args, int) { script_ = 0; }
    void one_line_wide(const EscCommand&, Args, int) { one_line_wide_ = true; }
    void spacing_216(const EscCommand&, Args a, int) { line_spacing_ = a[0]; }
    void spacing_72(const EscCommand&, Args a, int) { line_spacing_ = a[0] * 3; }
    void feed_216(const EscCommand&, Args a, int) { paper_.feed(a[0]); }
    void form_length(const EscCommand& cmd, Args a, int n);
    void left_margin(const EscCommand& cmd, Args a, int n);
    void right_margin(const EscCommand& cmd, Args a, int n);
    void switch_mode(const EscCommand& cmd, Args a, int n);
    void colour(const EscCommand& cmd, Args a, int n);
    void master_select(const EscCommand&, Args a, int);
    void space(const EscCommand&, Args a, int) { extra_space_ = a[0] * 2 * kXPer240; }
    void absolute_position(const EscCommand&, Args a, int);
    void relative_position(const EscCommand&, Args a, int);
    void tab_every(const EscCommand&, Args a, int);
    void skip_across_or_down(const EscCommand&, Args a, int);
    void assign_density(const EscCommand& cmd, Args a, int n);
    void tab_list(const EscCommand&, Args a, int n);
    void graphics(const EscCommand& cmd, Args a, int n);

    void reset();
    void refuse(const EscCommand& cmd, Args a, int n, const char* why);
    void line_feed(int rows);
    int cell_width() const;  // [1/720 in] of a character at the current pitch
    int advance(const CharGlyph& g) const;
    void draw_glyph(const CharGlyph& g, int width);
    void international(const EscCommand& cmd, Args a, int n);
    void horizontal_tab();

    PrinterOptions options_;
    Diagnostics diag_;
    EscpParser parser_;
    Paper paper_;

    int x_ = kLineStart;     // head [1/720 in]
    int left_ = kLineStart;  // left margin [1/720 in]
    int right_ = kLineEnd;   // right margin [1/720 in]
    int line_spacing_ = 36;  // [1/216 in]
    bool elite_ = false;     // 12 cpi
    bool condensed_ = false;
    bool proportional_ = false;
    bool emphasized_ = false;
    bool double_strike_ = false;
    bool underline_ = false;
    bool double_width_ = false;   // ESC W
    bool one_line_wide_ = false;  // SO, until the line ends
    bool italic_ = false;
    int script_ = 0;       // 0 none, 1 superscript, 2 subscript
    int national_ = 0;     // ESC R: the international set, 0 (USA) to 12
    int extra_space_ = 0;  // ESC SP [1/720 in]
    Ink ink_ = kBlack;
    int last_advance_ = 0;                     // of the last character [1/720 in]
    std::array<int, 32> tabs_{};               // custom tab stops [1/720 in] from the left margin
    int tab_count_ = -1;                       // -1: a stop every 8 characters
    std::array<int, 4> assigned_{0, 1, 2, 3};  // densities of ESC K, L, Y, Z

    int step_ = 3;             // graphics column width [1/720 in]
    bool restricted_ = false;  // adjacent-dot rule in force
    std::uint8_t fired_ = 0;   // pins fired in the previous column
};

}  // namespace vls::escpview
