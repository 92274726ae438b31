// libFuzzer driver for one target, chosen when the program is built.
#include <cstdio>
#include <cstdlib>

#include "fuzz/entries.h"

#ifndef VLS_FUZZ_TARGET
#error "VLS_FUZZ_TARGET names the target"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A function's static is initialised once, so the name is looked up at the first input and
    // later inputs reuse the pointer. An unknown name aborts there, before anything is
    // dereferenced.
    static const vls::fuzz::Target* target = [] {
        const vls::fuzz::Target* t = vls::fuzz::find_target(VLS_FUZZ_TARGET);
        if (t == nullptr) {
            std::fprintf(stderr, "no fuzz target %s\n", VLS_FUZZ_TARGET);
            std::abort();
        }
        return t;
    }();
    target->entry(data, size);
    return 0;
}
