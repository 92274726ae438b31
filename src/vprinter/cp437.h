// Code page 437: the Unicode character of each code, as the built-in
// character set draws it.
#pragma once

#include "base/cp437_table.h"

namespace vls::printer {

// The code page 437 table shared with the rest of the program.
inline constexpr const auto& kCp437 = vls::kCp437Unicode;

}  // namespace vls::printer
