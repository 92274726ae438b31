// The golden documents of tests/golden through the whole program: in direct
// mode the text that reaches the printer is NAME.out, as printed through the
// formatter alone (formatter/golden_test.cpp); in graphics mode the run goes
// to the end without a message.
#include <gtest/gtest.h>

#include <string>

#include "formatter/formatter_fixture.h"
#include "job/job.h"
#include "job/run.h"
#include "platform/fake_services.h"
#include "runner/scratch_dir.h"

namespace vls {
namespace {

using vls::test::read_file;

class GoldenDocument : public testing::TestWithParam<Golden> {};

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

INSTANTIATE_TEST_SUITE_P(Documents, GoldenDocument, testing::ValuesIn(goldens()), golden_name);

}  // namespace
}  // namespace vls
