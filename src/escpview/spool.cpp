/*
 * Turns one printer stream into one PDF through a Preview, and gives the written file to another
 * owner. Bytes go from the descriptor through a fixed buffer into feed(), and finish() comes last,
 * once the stream has ended within its limits. A caller makes the name first, spools the job, then
 * may call hand_over() on the path the result carries.
 */
#include "escpview/spool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "escpview/output_guard.h"

namespace vls::escpview {

// Works byte by byte, so the two bytes of a UTF-8 letter both fail the test and share one '_'. A
// leading bad byte adds nothing, which is why "../../etc/passwd" gives "etc_passwd". Trailing '_'
// and '.' are cut last, so the name does not end in "_.pdf" or "..pdf".
std::string spool_file_name(long job, const std::string& title) {
    constexpr std::size_t kMaxTitle = 48;
    std::string safe;
    for (unsigned char c : title) {
        if (safe.size() >= kMaxTitle) break;
        auto alnum = [](unsigned char k) {
            return (k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9');
        };
        // A dot only after a letter or digit: no "..", no hidden name.
        const bool ok =
            alnum(c) || c == '-' || c == '_' ||
            (c == '.' && !safe.empty() && alnum(static_cast<unsigned char>(safe.back())));
        if (ok)
            safe += char(c);
        else if (!safe.empty() && safe.back() != '_')
            safe += '_';
    }
    while (!safe.empty() && (safe.back() == '_' || safe.back() == '.')) safe.pop_back();
    return "job-" + std::to_string(job) + (safe.empty() ? "" : "-" + safe) + ".pdf";
}

bool spool_job(int fd, const std::string& folder, const std::string& name,
               const PreviewOptions& options, const SpoolLimits& limits, SpoolResult* result,
               std::string* error) {
    *result = {};
    PreviewOptions o = options;
    // The spool's page limit replaces whatever the caller's options held.
    o.printer.max_pages = limits.max_pages;
    const std::string path = folder + "/" + name;
    OutputGuard guard(OutputGuard::Writes::whole);
    guard.protect_descriptor(fd, "the job's stream");
    std::unique_ptr<Preview> preview = Preview::open(path, o, error, &guard);
    if (!preview) return false;
    static thread_local unsigned char buffer[1 << 16];
    for (;;) {
        // The wait starts afresh for each read, so it bounds silence, not the length of the job. A
        // signal restarts it in full.
        if (limits.idle_seconds > 0) {
            pollfd p{fd, POLLIN, 0};
            const int r = poll(&p, 1, limits.idle_seconds * 1000);
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) {
                *error = "no data for " + std::to_string(limits.idle_seconds) +
                         " seconds; the job was given up and nothing was written";
                return false;
            }
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = std::string("cannot read the job: ") + std::strerror(errno) +
                     "; nothing was written";
            return false;
        }
        if (n == 0) break;
        result->bytes += n;
        // Counted before feeding: a stream of exactly max_bytes passes, and the block that crosses
        // the limit is not fed.
        if (result->bytes > limits.max_bytes) {
            *error = "the job is longer than " + std::to_string(limits.max_bytes) +
                     " bytes; nothing was written";
            return false;
        }
        preview->feed(buffer, std::size_t(n));
    }
    // A connection that sends nothing (a port probe, a status check) is no
    // job: a printer prints nothing for it, so no blank page is written.
    if (result->bytes == 0) return true;
    if (!preview->finish(error)) {
        // The first pages of a job over the page limit are not the job.
        if (!preview->files().empty()) *error += " (and removed again)";
        for (const std::string& f : preview->files()) unlink(f.c_str());
        return false;
    }
    result->pages = preview->pages();
    result->file = path;
    return true;
}

bool hand_over(const std::string& path, uid_t uid, gid_t gid, mode_t mode, std::string* error) {
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; O_NOFOLLOW makes it
    // fail on a link.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok =
        fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid();
    // Owner before mode, since a change of owner can clear set-id bits. With uid -1 the group
    // stays as it is too.
    if (!ok)
        *error = path + " is no longer the file written";
    else if ((uid != static_cast<uid_t>(-1) && fchown(fd, uid, gid) != 0) ||
             fchmod(fd, mode) != 0) {
        *error = path + ": " + std::strerror(errno);
        ok = false;
    }
    close(fd);
    return ok;
}

}  // namespace vls::escpview
