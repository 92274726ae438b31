// The text screen in memory, for tests: the video mode byte a test sets,
// the modes set, the cursor and the 80x25 cells written.
#pragma once

#include <array>
#include <vector>

#include "platform/platform.h"

namespace vls {

class FakeScreen : public Screen {
  public:
    // Set up by the test.
    u8 mode_byte = 3;

    // Seen by the test.
    std::vector<u8> modes_set;
    std::array<u8, 4000> cells{};  // character, attribute for each of 80x25
    u16 segment = 0;               // of the last cell written
    u8 cursor_row = 0, cursor_column = 0;

    u8 video_mode() override { return mode_byte; }
    void set_video_mode(u8 mode) override { modes_set.push_back(mode); }
    void set_display_page(u8) override {}
    void set_cursor(u8, u8 row, u8 column) override {
        cursor_row = row;
        cursor_column = column;
    }
    void write_screen(u16 seg, u16 offset, u8 character, u8 attribute) override {
        segment = seg;
        if (offset + 1u < cells.size()) {
            cells[offset] = character;
            cells[offset + 1u] = attribute;
        }
    }
};

}  // namespace vls
