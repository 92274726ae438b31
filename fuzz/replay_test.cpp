// Replays every kept input of fuzz/regressions/<target>/ and every seed of
// fuzz/seeds/<target>/ through the entry the fuzzer of that target calls.
// Inputs that once crashed must now run to the end with every invariant
// kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/entries.h"

namespace fs = std::filesystem;

namespace {

class Replay : public testing::TestWithParam<std::size_t> {};

std::vector<fs::path> inputs_of(const std::string& target) {
    std::vector<fs::path> files;
    for (const char* kind : {"regressions", "seeds"}) {
        fs::path dir = fs::path(VLS_SOURCE_DIR) / "fuzz" / kind / target;
        if (!fs::is_directory(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
    }
    return files;
}

TEST_P(Replay, KeptInputsRunClean) {
    const vls::fuzz::Target& t = vls::fuzz::target(GetParam());
    for (const fs::path& p : inputs_of(std::string(t.name))) {
        SCOPED_TRACE(p.string());
        std::ifstream in(p, std::ios::binary);
        std::string data(std::istreambuf_iterator<char>(in), {});
        t.entry(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    }
    // The empty input and a single byte are valid inputs of every target.
    t.entry(nullptr, 0);
    const std::uint8_t one = 0xFF;
    t.entry(&one, 1);
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay, testing::Range<std::size_t>(0, vls::fuzz::target_count()),
                         [](const testing::TestParamInfo<std::size_t>& p) {
                             return std::string(vls::fuzz::target(p.param).name);
                         });

}  // namespace
