// The fuzz target "program" (fuzz/entries.h).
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

void program_input(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const u8 opt = data[0];
    FuzzPlatform fake;
    put_fonts(fake);
    fake.files.content["IN.TXT"] = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    if (opt & 0x10) fake.system.major = 1;  // file control blocks for the input
    fake.files.stamps = (opt & 0x80) != 0;
    std::string tail = " IN.TXT";
    if (opt & 0x20) tail += " LPT2";
    if (opt & 0x01) tail += " /D";
    static const char* const quality[] = {"", " /F", " /Q", " /L"};
    tail += quality[(opt >> 1) & 3];
    if (opt & 0x08) tail += " /O";
    // A printer time-out at a byte picked by the input: nothing may be sent
    // after it, and the run must end with status 1.
    std::size_t timeout_at = 0;
    const bool timeout = (opt & 0x40) != 0 && size > 1;
    if (timeout) {
        timeout_at = std::size_t{data[size - 1]} * 37;
        fake.printer.timeout_at = timeout_at;
    }
    Outcome out = run_program(fake, tail);
    if (timeout && out.printer_bytes > timeout_at) {
        require(out.printer_bytes == timeout_at + 1, "nothing is sent after a time-out");
        require(out.status == 1, "a time-out ends the run with status 1");
    }
}

}  // namespace vls::fuzz
