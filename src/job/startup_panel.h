// The start-up panel: 24 rows of 78 code page 437 characters drawn straight
// into text screen memory.
#pragma once

#include <cstddef>

#include "base/int16.h"
#include "platform/platform.h"

namespace vls {

// The program's version text, shown in the panel's title row; its first
// three characters follow "VLS" in the usage line.
inline constexpr char kVersionText[] = "80  COLUMN Version 1.40";

inline constexpr std::size_t kPanelRows = 24;
inline constexpr std::size_t kPanelWidth = 78;
// Each row ends with an LF; a NUL stands where a 25th row would begin.
inline constexpr std::size_t kPanelSize = kPanelRows * (kPanelWidth + 1) + 1;

// Writes the panel text into area (at least kPanelSize bytes).
void build_startup_panel(u8* area);
// Draws the panel text at area into the text memory at segment: row r at
// offset r * 160, one cell per character with attribute 07h.
void draw_startup_panel(Screen& screen, const u8* area, u16 segment);

}  // namespace vls
