// Specimen sheets: a page that shows a font as the program prints it, drawn
// by the virtual printer.
#pragma once

#include <string>

namespace vlsfont {

// The specimen's text (code page 437, backslash commands, LF line ends) for
// the font `name`, printed as font 1. `tall` puts an empty line between the
// sample lines for faces that reach beyond the 1/6-inch line pitch. The chart
// is printed after `pitch`, the command of the face's own pitch ("" for
// 10 cpi); the sample lines then show every pitch.
std::string specimen_text(const std::string& name, bool tall, const std::string& pitch = "");
// One sample line instead: the name and a pangram with a few accents, at the
// pitch `pitch` (a backslash command; \P, proportional spacing, when empty).
std::string sample_text(const std::string& name, const std::string& pitch = "");

struct SpecimenOptions {
    int dpi = 180;
    bool sample = false;  // the sample line only
    bool crop = false;    // a PNG cut to the ink and a small margin
};

// Prints the specimen of the font file through the program, in a scratch
// folder that holds the font as FONT1, and draws the printer's bytes into
// `out` (.png or .pdf) at `dpi`. False with `error` set on any failure.
bool write_specimen(const std::string& font_path, const std::string& out,
                    const SpecimenOptions& options, std::string* error);

}  // namespace vlsfont
