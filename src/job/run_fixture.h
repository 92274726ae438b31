// The run the job driver's tests work on: a fresh run on the fake services,
// and what reached the printer. (The layers below test on fixtures of their
// own: formatter/formatter_fixture.h and those it builds on.)
#pragma once

#include <string>

#include "job/run.h"
#include "platform/fake_services.h"

namespace vls {

struct RunFixture {
    FakeServices fake;
    Run run{fake.services()};

    std::string printed() const { return fake.printer.text(); }
};

}  // namespace vls
