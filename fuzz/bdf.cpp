// The fuzz target "bdf" (fuzz/entries.h).
#include "fuzz/fuzz_run.h"

#ifdef VLS_FUZZ_BDF
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bdf.h"
#include "compile.h"
#include "fonts/font_loader.h"
#include "job/job.h"

namespace vls::fuzz {

void bdf_file(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::array<vlsfont::CellGlyph, 256> glyphs;
    std::string error;
    if (!vlsfont::read_bdf(text, glyphs, &error)) {
        require(!error.empty(), "a refused BDF file says why");
        return;
    }
    // Writing all 256 glyphs out and packing them costs far more than the
    // reading: one input in 16 (by its last byte) goes through that too.
    if ((data[size - 1] & 15) != 0) return;
    // What was read is written out again and reads back the same.
    std::array<vlsfont::CellGlyph, 256> again;
    require(vlsfont::read_bdf(vlsfont::write_bdf(glyphs, "fuzz"), again, &error),
            "a written BDF file reads back");
    require(again == glyphs, "a BDF file reads back the glyphs written");
    // Packed into a font file (when it fits), the font loads.
    std::vector<u8> font = vlsfont::pack(glyphs, &error);
    if (font.empty()) return;
    FakeServices fake;
    fake.files.content["FONT1"] = as_string(font);
    Run run(fake.services());
    require(load_font(run.font, run.services.fonts, '1', ' '), "a packed font loads");
}

}  // namespace vls::fuzz
#endif
