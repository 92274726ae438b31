// The fuzz target "formatter" (fuzz/entries.h).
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

#include "fuzz/fuzz_run.h"
#include "job/job.h"

namespace vls::fuzz {

void formatter_input(const std::uint8_t* data, std::size_t size) {
    std::string text = ".EN\n";
    text.append(reinterpret_cast<const char*>(data), size);
    // One mode a run, picked by the last byte (a mutation flips it often):
    // graphics mode, or direct mode, where the same layout goes out as text.
    FuzzPlatform fake;
    fake.files.stamps = true;  // fonts decoded once a process
    put_fonts(fake);
    fake.files.content["IN.TXT"] = text;
    run_program(fake, size > 0 && (data[size - 1] & 1) != 0 ? " IN.TXT /D" : " IN.TXT");
}

}  // namespace vls::fuzz
