/*
 * Keeps the fuzz targets of this build in one constant table, found by name or by index; some
 * entries depend on macros, so the count and the indexes can differ between builds.
 */
#include "fuzz/entries.h"

#include <array>

namespace vls::fuzz {

namespace {

constexpr std::array kTargets = {
    Target{"program", program_input},  Target{"formatter", formatter_input},
    Target{"font", font_file},         Target{"encoding", encoding_input},
#ifdef VLS_FUZZ_PRINTER
    Target{"printer", printer_stream}, Target{"writers", page_writers},
#endif
#ifdef VLS_FUZZ_BDF
    Target{"bdf", bdf_file},
#endif
};

}  // namespace

const Target* find_target(std::string_view name) {
    for (const Target& t : kTargets)
        if (t.name == name) return &t;
    return nullptr;
}

std::size_t target_count() {
    return kTargets.size();
}
// i must be below target_count().
const Target& target(std::size_t i) {
    return kTargets[i];
}

}  // namespace vls::fuzz
