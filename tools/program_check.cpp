/*
 * Hands the bytes to the program's font loader as an in-memory file and keeps only its verdict.
 */
#include "program_check.h"

#include <memory>
#include <string>

#include "fonts/font_loader.h"
#include "platform/fake_files.h"

namespace vlsfont {

// Empty input still creates a FONT1 entry, with no content; the loaded font is discarded on
// return.
bool program_loads(const std::vector<vls::u8>& bytes) {
    vls::FakeFiles files;
    files.content["FONT1"] = std::string(bytes.begin(), bytes.end());
    auto font = std::make_unique<vls::FontState>();
    return vls::load_font(*font, files, '1', ' ');
}

}  // namespace vlsfont
