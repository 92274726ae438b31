// The golden documents, tests/golden/NAME.in, beside their expected
// direct-mode text NAME.out: each is printed through the formatter, and the
// text that reaches the printer, control codes taken out, is compared with
// NAME.out. VLS_UPDATE_GOLDEN=1 writes the .out files anew (tests/golden/
// update.sh does, and shows what changed). job/golden_test.cpp prints the
// same documents through the whole program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "formatter/formatter_fixture.h"
#include "runner/scratch_dir.h"

namespace vls {
namespace {

namespace fs = std::filesystem;
using vls::test::read_file;

class GoldenDocument : public testing::TestWithParam<Golden> {};

TEST_P(GoldenDocument, PrintsAsExpected) {
    const Golden& g = GetParam();
    std::string input = read_file(g.input);
    std::erase(input, '\r');  // the job driver drops CR
    FormatterFixture f(Setup::kDirect);
    std::string printed = f.print(input);
    EXPECT_TRUE(f.formatter.active) << g.input;
    if (std::getenv("VLS_UPDATE_GOLDEN") != nullptr) {
        fs::create_directories(g.expected.parent_path());
        std::ofstream(g.expected, std::ios::binary) << printed;
    }
    ASSERT_TRUE(fs::exists(g.expected))
        << g.expected << ": run with VLS_UPDATE_GOLDEN=1 to write it";
    EXPECT_EQ(printed, read_file(g.expected)) << g.input;
}

INSTANTIATE_TEST_SUITE_P(Documents, GoldenDocument, testing::ValuesIn(goldens()), golden_name);

}  // namespace
}  // namespace vls
