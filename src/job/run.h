// The state of one run of the program: one record per concern, gathered in
// one object that a run (or a test) creates fresh.
#pragma once

#include "base/int16.h"
#include "fonts/font_state.h"
#include "formatter/formatter_state.h"
#include "job/job_options.h"
#include "platform/platform.h"
#include "render/line_state.h"
#include "stream/stream_state.h"

namespace vls {

struct Run {
    explicit Run(Platform& p) : platform(p) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    Platform& platform;
    JobOptions options;
    JobState job;
    StyleState style;
    StreamState stream;
    FormatterState formatter;
    LineState line;
    BandState band;
    FontState font;
    u8 formatter_active = 0;
    i16 line_ok = 0;  // per-line go-ahead of the stream interpreter
};

// Thrown by terminate_job to leave the run from any depth; run_job catches it.
struct JobTerminated {};

}  // namespace vls
