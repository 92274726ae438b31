#pragma once

#include <array>

#include "base/int16.h"

namespace vls {

// Header and footer kinds, indexes of the per-kind fields.
enum HfKind : int { kEvenHeader = 0, kOddHeader = 1, kEvenFooter = 2, kOddFooter = 3 };
inline constexpr i16 kHfNone = -1;  // no record (hf_head, and a link's end)

// The formatter's state; all zero until ".EN" gives the start values.
struct FormatterState {
    bool active = false;    // ".EN" was read: the formatter lays out the text
    bool justify = false;   // filled lines are justified (".WW"; off with ".RR" and ".NW")
    i16 pad_quotient = 0;   // extra dots per gap of the line being emitted [1/240 in]
    i16 pad_remainder = 0;  // gaps from the left that get one dot more
    bool stop_between_pages = false;   // wait for a key between pages
    bool wide_in_fill = false;         // double width is on at the end of the filled words
    bool wide_before_word = false;     // wide_in_fill as it was before the word last measured
    i16 page_number = 0;               // of the page being printed; "#" in a header or footer
    i16 next_page_number = 0;          // the number the next page starts with
    i16 page_line = 0;                 // line of the page the next line prints on; 0: no page open
    i16 page_length = 0;               // [lines]
    i16 even_body_end = 0;             // [lines]
    i16 odd_body_end = 0;              // [lines]
    bool word_soft_hyphen = false;     // the word just read ends in a soft hyphen (\-)
    bool last_soft_hyphen = false;     // fill_line's last word does: its dash goes if more follows
    bool word_hard_hyphen = false;     // the word just read ends in a "-"
    bool last_hard_hyphen = false;     // the last word in fill_line does: the next joins it
    i16 line_spacing = 0;              // [lines]
    i16 last_line_feed = 0;            // the count of the last ".LF", the default of the next
    i16 left_margin = 0;               // [cells]
    i16 right_margin = 0;              // [cells]
    i16 indent = 0;                    // [cells]
    i16 centre_count = 0;              // text lines still to centre (".CE")
    i16 even_offset = 0;               // [cells]
    i16 odd_offset = 0;                // [cells]
    std::array<i16, 4> hf_count{};     // lines of each header and footer kind stored
    i16 hf_width = 0;                  // ".SW" setting less 2 [cells]
    std::array<i16, 4> hf_head{};      // index of a kind's first text in hf_buffer, or kHfNone
    i16 hf_free = 0;                   // index of the first free byte of hf_buffer
    std::array<u8, 1000> hf_buffer{};  // the stored header and footer texts
    bool no_wrap = false;              // lines print as they stand, unfilled (".NW")
    i16 fill_length = 0;               // characters in fill_line
    i16 fill_width = 0;                // [cells]
    i16 fill_words = 0;                // words in fill_line
    // 0 or 1, flipped each justified line: which gaps take the spare first.
    // An i16: it is flipped as 1 - justify_flip and compared as a number.
    i16 justify_flip = 0;
    std::array<u8, 256> fill_line{};     // 1-based: the words collected for the next line
    std::array<u8, 255> hf_line{};       // 1-based: a header or footer line or a command, to print
    bool page_longer_than_form = false;  // set once a page too long for its form was stated
};

}  // namespace vls
