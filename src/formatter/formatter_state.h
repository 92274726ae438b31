#pragma once

#include <array>

#include "base/int16.h"

namespace vls {

// Header and footer kinds, indexes of the per-kind fields.
enum HfKind : int { kEvenHeader = 0, kOddHeader = 1, kEvenFooter = 2, kOddFooter = 3 };
inline constexpr i16 kHfNone = -1;  // no record (hf_head, and a link's end)

// The formatter's state; all zero until ".EN" gives the start values.
struct FormatterState {
    bool active = false;  // ".EN" was read: the formatter lays out the text
    u8 justify = 0;
    i16 pad_quotient = 0;   // extra dots per gap of the line being emitted [1/240 in]
    i16 pad_remainder = 0;  // gaps from the left that get one dot more
    u8 stop_between_pages = 0;
    u8 wide_in_fill = 0;
    u8 wide_before_word = 0;
    i16 page_number = 0;
    i16 next_page_number = 0;
    i16 page_line = 0;
    i16 page_length = 0;    // [lines]
    i16 even_body_end = 0;  // [lines]
    i16 odd_body_end = 0;   // [lines]
    u8 word_soft_hyphen = 0;
    u8 last_soft_hyphen = 0;
    u8 word_hard_hyphen = 0;
    u8 last_hard_hyphen = 0;
    i16 line_spacing = 0;  // [lines]
    i16 last_line_feed = 0;
    i16 left_margin = 0;   // [cells]
    i16 right_margin = 0;  // [cells]
    i16 indent = 0;        // [cells]
    i16 centre_count = 0;
    i16 even_offset = 0;  // [cells]
    i16 odd_offset = 0;   // [cells]
    std::array<i16, 4> hf_count{};
    i16 hf_width = 0;              // ".SW" setting less 2 [cells]
    std::array<i16, 4> hf_head{};  // index of a kind's first text in hf_buffer, or kHfNone
    i16 hf_free = 0;               // index of the first free byte of hf_buffer
    std::array<u8, 1000> hf_buffer{};
    u8 no_wrap = 0;
    i16 fill_length = 0;
    i16 fill_width = 0;  // [cells]
    i16 fill_words = 0;
    i16 justify_flip = 0;
    std::array<u8, 256> fill_line{};  // 1-based
    std::array<u8, 255> hf_line{};    // 1-based
    u8 page_longer_than_form = 0;     // 1 once a page too long for its form was stated
};

}  // namespace vls
