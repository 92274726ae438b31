// The state of one run of the program: one record per concern, gathered in
// one object that a run (or a test) creates fresh, and the part of it each
// layer below the job driver is handed.
#pragma once

#include <cstddef>

#include "base/int16.h"
#include "devices/devices.h"
#include "fonts/font_state.h"
#include "formatter/formatter_run.h"
#include "formatter/formatter_state.h"
#include "job/job_options.h"
#include "platform/platform.h"
#include "render/line_state.h"
#include "render/render_run.h"
#include "stream/stream_run.h"
#include "stream/stream_state.h"

namespace vls {

// Told the formatter's page number while the formatter runs (0 before its
// first page): the job driver calls it after a line it handed to the
// formatter, and at the end of the document, whenever the number changed.
struct PageListener {
    void (*page)(void* context, i16 number) = nullptr;
    void* context = nullptr;
};

// Told the bytes of the input file as they are read, before they are
// translated or taken into a line (a count of the lines read sees them).
struct InputListener {
    void (*read)(void* context, const u8* bytes, std::size_t n) = nullptr;
    void* context = nullptr;
};

struct Run {
    // A platform gives every role; a host may hand in some from a wrapper.
    explicit Run(Services s) : services(s) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    Services services;
    JobOptions options;
    JobState job;
    StyleState style;
    StreamState stream;
    FormatterState formatter;
    LineState line;
    BandState band;
    FontState font;
    PageListener page_listener;
    InputListener input_listener;

    // What each layer sees, over the records above.
    EscpDevice printer{services.ports, services.console, options.printer_port};
    RenderRun render{line, band, font, services.fonts, printer, options};
    StreamRun interpreter{stream, style, options, render, services.console, printer};
    FormatterRun formatting{formatter, style, options, interpreter, services.console, printer};
};

// Thrown by terminate_job to leave the run from any depth; run_job catches it.
struct JobTerminated {};

}  // namespace vls
