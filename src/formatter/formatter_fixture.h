// The records a formatter test works on: the stream test's, and the
// formatter's own state over them, in direct mode with the formatter started
// by ".EN" or not yet started; helpers to hand it text line by line, as the
// job driver does, and to read back what reached the printer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/formatter_run.h"
#include "formatter/formatter_state.h"
#include "stream/stream_fixture.h"

namespace vls {

struct FormatterFixture : StreamFixture {
    FormatterState formatter;
    FormatterRun formatting{formatter, style, options, interpreter, services.console, printer};

    // Direct mode, after ".EN".
    FormatterFixture();
    // As `setup` leaves the stream; the formatter not started.
    explicit FormatterFixture(Setup setup);

    // The text cut into lines as the job driver cuts its input (CR and NUL
    // dropped, 1Ah ends it, a line ends at its LF or after 249 characters, a
    // last line without LF gets one), each handed to dispatch_line. Stops at
    // a line the formatter fails, where the job driver would end the run;
    // false then.
    bool lines(std::string_view text);
    // lines(), then the end of the document; the printed text.
    std::string print(std::string_view text);
};

// A golden document, tests/golden/NAME.in, and its expected direct-mode
// text NAME.out.
struct Golden {
    std::filesystem::path input;
    std::filesystem::path expected;
};
// Every golden document, in name order.
std::vector<Golden> goldens();
// The test name of a golden: NAME, each character but letters and digits '_'.
std::string golden_name(const testing::TestParamInfo<Golden>& info);

}  // namespace vls
