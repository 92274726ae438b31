// Jobs that arrive as printer streams (a CUPS queue, a raw network port)
// printed each into one PDF in a folder. The job chooses nothing of the
// path: the name is made from the job's number and a title cut down to
// letters, digits, '.', '-' and '_'. The PDF is written whole (under a
// temporary name, renamed when complete) or not at all, and a job is
// bounded in bytes, in pages and in how long it may stay silent.
#pragma once

#include <string>

#include "escpview/preview.h"

namespace vls::escpview {

struct SpoolLimits {
    long max_bytes = 256L << 20;  // of the stream
    long max_pages = 2000;
    int idle_seconds = 60;  // without a byte before the job is given up; 0: no limit
};

struct SpoolResult {
    long bytes = 0;
    int pages = 0;
    std::string file;  // the PDF written; empty when the stream was empty
};

// "job-N.pdf", or "job-N-TITLE.pdf" with the title's safe characters (at
// most 48; others become '_', runs of them one).
std::string spool_file_name(long job, const std::string& title);

// Prints the stream read from `fd` to its end into `folder`/`name`. False
// with `error` set (and nothing written) when the stream is longer than the
// limits allow, is silent too long, cannot be read, or the PDF cannot be
// written. A stream without a byte writes no file (true, `file` empty).
bool spool_job(int fd, const std::string& folder, const std::string& name,
               const PreviewOptions& options, const SpoolLimits& limits, SpoolResult* result,
               std::string* error);

}  // namespace vls::escpview
