// Jobs that arrive as printer streams (a CUPS queue, a raw network port)
// printed each into one PDF in a folder. The job chooses nothing of the
// path: the name is made from the job's number and a title cut down to
// letters, digits, '.', '-' and '_'. The PDF is written whole (under a
// temporary name, renamed when complete) or not at all, and a job is
// bounded in bytes, in pages and in how long it may stay silent.
#pragma once

#include <sys/types.h>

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

// Gives the file written at `path` to `uid`:`gid` (unless uid is -1) with
// `mode`, through a descriptor of the file itself. In a folder others can
// write to, the name may meanwhile lead elsewhere: a link put in its place
// is not followed, and a file that is not the one written (another owner,
// a second link to it, not a plain file) is left alone. False with `error`
// set then.
bool hand_over(const std::string& path, uid_t uid, gid_t gid, mode_t mode, std::string* error);

}  // namespace vls::escpview
