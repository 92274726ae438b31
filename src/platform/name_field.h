// Parsing a command-line parameter into a file-name field the way the system
// does for the program segment prefix.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/platform.h"

namespace vls {

// Parses the parameter that starts at s[i] (after blanks and TABs) into f:
// an optional drive letter and colon, up to 8 name characters up to the
// first ".", ":", blank, TAB or slash, then up to 3 extension characters;
// upper case, blank-padded, a trailing colon dropped. Returns the index
// behind what was parsed.
std::size_t parse_name_field(std::string_view s, std::size_t i, FileNameField& f);

// The name a field stands for: name and extension without their padding,
// joined by "." when there is an extension ("FONT1", "LETTER.TXT").
std::string_view field_file_name(const FileNameField& f, char (&out)[13]);

}  // namespace vls
