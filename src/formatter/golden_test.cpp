// The golden documents, tests/golden/NAME.in, beside their expected
// direct-mode text NAME.out: each is printed through the formatter, and the
// text that reaches the printer, control codes taken out, is compared with
// NAME.out. VLS_UPDATE_GOLDEN=1 writes the .out files anew (tests/golden/
// update.sh does, and shows what changed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "job/job.h"
#include "job/run_fixture.h"
#include "runner/scratch_dir.h"

namespace vls {
namespace {

namespace fs = std::filesystem;

struct Golden {
    fs::path input;
    fs::path expected;
};

using vls::test::read_file;

std::vector<Golden> goldens() {
    const fs::path golden = fs::path(VLS_SOURCE_DIR) / "tests/golden";
    std::vector<Golden> all;
    for (const auto& e : fs::directory_iterator(golden))
        if (e.path().extension() == ".in")
            all.push_back({e.path(), fs::path(e.path()).replace_extension(".out")});
    std::sort(all.begin(), all.end(),
              [](const Golden& a, const Golden& b) { return a.input.string() < b.input.string(); });
    return all;
}

class GoldenDocument : public testing::TestWithParam<Golden> {};

TEST_P(GoldenDocument, PrintsAsExpected) {
    const Golden& g = GetParam();
    std::string input = read_file(g.input);
    std::erase(input, '\r');  // the job driver drops CR
    RunFixture f(Setup::kDirect);
    std::string printed = f.print(input);
    EXPECT_TRUE(f.run.formatter.active) << g.input;
    if (std::getenv("VLS_UPDATE_GOLDEN") != nullptr) {
        fs::create_directories(g.expected.parent_path());
        std::ofstream(g.expected, std::ios::binary) << printed;
    }
    ASSERT_TRUE(fs::exists(g.expected))
        << g.expected << ": run with VLS_UPDATE_GOLDEN=1 to write it";
    EXPECT_EQ(printed, read_file(g.expected)) << g.input;
}

// The whole program on the same documents: in direct mode the same text
// through the job driver and its end of input; in graphics mode a run to the
// end without a message.
TEST_P(GoldenDocument, PrintsThroughTheProgram) {
    const Golden& g = GetParam();
    for (const char* tail : {" IN.TXT /D", " IN.TXT"}) {
        FakeServices fake;
        // The examples switch fonts (the letter's heading, a proportional
        // paragraph): every font number is the test font.
        for (int n = 0; n < 32; ++n)
            fake.files.content["FONT" + std::to_string(n)] = test_font_file();
        fake.files.content["IN.TXT"] = read_file(g.input);
        fake.system.set_command_tail(tail);
        vls::Run run(fake.services());
        EXPECT_EQ(run_job(run), 0) << g.input << tail;
        EXPECT_EQ(fake.console.text.find("ERROR"), std::string::npos) << g.input << tail;
        if (!run.options.graphics_mode) {
            EXPECT_EQ(visible(fake.printer.bytes), read_file(g.expected)) << g.input;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, GoldenDocument, testing::ValuesIn(goldens()),
                         [](const testing::TestParamInfo<Golden>& p) {
                             std::string name = p.param.input.stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace vls
