// Built only by the layers.formatter_tests_cannot_include_job test, as a
// test of the formatter is built (on the formatter's fixture, which brings
// those of the layers below): the job driver's test run lies above, so its
// header is not found and this file must fail to build.
#include "formatter/formatter_fixture.h"
#include "job/run_fixture.h"
