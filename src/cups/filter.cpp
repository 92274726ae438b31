#include "cups/filter.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/paper_units.h"
#include "cups/child.h"
#include "cups/form_feeds.h"
#include "cups/job_dir.h"
#include "cups/job_plan.h"
#include "cups/messages.h"
#include "cups/page_counter.h"
#include "cups/queue.h"

namespace vls::cups {
namespace {

// The bounds of a job, each settable in the queue's PPD ("*VlsPageLimit: "500"").
struct Limits {
    std::uint64_t pages = 10000;       // pages printed from a document
    std::uint64_t memory_mib = 1024;   // Ghostscript's address space
    std::uint64_t cpu_seconds = 1800;  // Ghostscript's processor time
    std::uint64_t messages = 1000;     // message lines of a job's programs in the log
};
// A program writing this many times the logged lines is stopped: it prints
// to its log forever.
constexpr std::uint64_t kMessageStopFactor = 100;
// The most copies a job prints (CUPS's own default MaxCopies).
constexpr std::uint64_t kMaxCopies = 9999;
// The printer stream kept for a job of several copies: a larger one fails,
// to be printed one copy at a time.
constexpr std::uint64_t kMaxCopyBytes = std::uint64_t{1} << 30;

std::uint64_t limit_from(const QueuePpd& ppd, const char* name, std::uint64_t fallback,
                         MessageLog& log) {
    std::optional<std::string> v = ppd.attribute(name);
    if (!v) return fallback;
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(v->c_str(), &end, 10);
    if (v->empty() || *end != 0 || errno != 0 || n == 0 || v->front() == '-') {
        log.own_line("INFO", std::string(name) + " in the PPD is not a positive number: " +
                                 std::to_string(fallback) + " is used");
        return fallback;
    }
    return n;
}

// Copies as CUPS gives them: a number from 1 on; anything else is one copy.
std::uint64_t parse_copies(const char* text, MessageLog& log) {
    std::string s = text != nullptr ? text : "";
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return 1;
    s.erase(0, std::min(s.find_first_not_of('0'), s.size()));
    if (s.empty()) return 1;
    if (s.size() > 4 || std::stoull(s) > kMaxCopies) {
        log.own_line("INFO", "copies=" + s.substr(0, 20) + " is more than " +
                                 std::to_string(kMaxCopies) + ": " + std::to_string(kMaxCopies) +
                                 " are printed");
        return kMaxCopies;
    }
    return std::stoull(s);
}

std::string errno_text(int e) {
    return std::strerror(e);
}

bool write_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR && !stop_requested()) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Where the printer stream goes: straight to the printer (standard output)
// for one copy; for more, into a file first, sent that many times once the
// job is printed whole, so that a job that fails sends nothing.
class PrinterOutput {
  public:
    PrinterOutput(std::uint64_t copies, const JobDir& dir) : copies_(copies), dir_(dir) {}
    ~PrinterOutput() {
        if (copy_fd_ >= 0) ::close(copy_fd_);
    }

    bool start() {
        if (copies_ <= 1) return true;
        copy_path_ = dir_.path() + "/copy.prn";
        copy_fd_ = ::open(copy_path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (copy_fd_ < 0) {
            failure_ =
                "cannot keep the job for its copies in the temporary folder: " + errno_text(errno);
            return false;
        }
        return true;
    }

    bool write(std::string_view bytes) {
        sent_ += bytes.size();
        if (copy_fd_ < 0) {
            if (write_fd(1, bytes)) return true;
            failure_ = stop_requested() ? std::string()
                                        : "cannot write to the printer: " + errno_text(errno);
            return false;
        }
        if (sent_ > kMaxCopyBytes) {
            failure_ = "the job is too large to keep for its copies (more than " +
                       std::to_string(kMaxCopyBytes >> 20) + " MiB): print one copy at a time";
            return false;
        }
        if (!write_fd(copy_fd_, bytes)) {
            failure_ =
                "cannot keep the job for its copies in the temporary folder: " + errno_text(errno);
            return false;
        }
        return true;
    }

    // The copies, each from the kept stream.
    bool send_copies() {
        static char buffer[65536];
        for (std::uint64_t copy = 1; copy <= copies_; ++copy) {
            if (::lseek(copy_fd_, 0, SEEK_SET) != 0) {
                failure_ = "cannot read the job's copy: " + errno_text(errno);
                return false;
            }
            for (;;) {
                if (stop_requested()) return false;
                ssize_t n = ::read(copy_fd_, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    failure_ = "cannot read the job's copy: " + errno_text(errno);
                    return false;
                }
                if (n == 0) break;
                if (!write_fd(1, std::string_view(buffer, static_cast<std::size_t>(n)))) {
                    failure_ = stop_requested()
                                   ? std::string()
                                   : "cannot write to the printer: " + errno_text(errno);
                    return false;
                }
            }
        }
        return true;
    }

    std::uint64_t sent() const { return sent_; }  // of the printer stream, once
    const std::string& failure() const { return failure_; }

  private:
    std::uint64_t copies_;
    const JobDir& dir_;
    std::string copy_path_;
    int copy_fd_ = -1;
    std::uint64_t sent_ = 0;
    std::string failure_;
};

// The job's standard input, kept in the private folder: both programs read
// their input from a file.
bool save_stdin(const std::string& path, std::string* error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot keep the job in the temporary folder: " + errno_text(errno);
        return false;
    }
    static char buffer[65536];
    for (;;) {
        ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR && !stop_requested()) continue;
        if (n < 0) {
            *error = stop_requested() ? std::string() : "cannot read the job: " + errno_text(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        if (!write_fd(fd, std::string_view(buffer, static_cast<std::size_t>(n)))) {
            *error = "cannot keep the job in the temporary folder: " + errno_text(errno);
            ::close(fd);
            return false;
        }
    }
    if (::close(fd) != 0) {
        *error = "cannot keep the job in the temporary folder: " + errno_text(errno);
        return false;
    }
    return true;
}

std::string format_points(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string stopped_text() {
    int sig = stop_signal();
    return "the job was stopped by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
}

struct Job {
    std::string name;  // "vls80-cups" or "vls80-gs"
    std::string job_id;
    std::string input;
    std::uint64_t copies = 1;
    JobPlan plan;
    Limits limits;
    const JobDir* dir = nullptr;
    MessageLog* log = nullptr;
};

// Runs a program of the job, its stream to the printer and its messages to
// the log; returns the failure to report, "" when the job printed.
std::string print_through(const Job& job, const ChildCommand& command, LineSplitter::Kind kind,
                          const char* what, PageCounter* pages, FormFeeds* forms = nullptr) {
    MessageLog& log = *job.log;
    PrinterOutput printer(job.copies, *job.dir);
    if (!printer.start()) return printer.failure();
    LineSplitter lines(kind, log);
    std::string stop_reason;
    std::uint64_t stop_after = job.limits.messages * kMessageStopFactor;
    ChildSink sink;
    sink.data = [&](std::string_view bytes) {
        std::size_t n = pages != nullptr ? pages->feed(bytes) : bytes.size();
        std::string placed;
        if (forms != nullptr) forms->feed(bytes.substr(0, n), placed);
        if (!printer.write(forms != nullptr ? std::string_view(placed) : bytes.substr(0, n)))
            return false;
        if (pages != nullptr && pages->over()) {
            stop_reason = "the document has more than " + std::to_string(job.limits.pages) +
                          " pages: printing stopped after page " + std::to_string(job.limits.pages);
            return false;
        }
        return true;
    };
    sink.messages = [&](std::string_view bytes) {
        lines.feed(bytes);
        if (log.program_lines() > stop_after) {
            stop_reason = std::string(what) + " wrote more than " + std::to_string(stop_after) +
                          " lines of messages: the job is stopped";
            return false;
        }
        return true;
    };
    ChildEnd end = run_child(command, sink);
    lines.finish();
    std::string program = what;
    switch (end.how) {
        case ChildEnd::How::not_started:
            return "cannot run " + command.argv[0] + ": " + end.error;
        case ChildEnd::How::stopped_by_us:
            if (!printer.failure().empty()) return printer.failure();
            if (!stop_reason.empty()) return stop_reason;
            return stop_requested() ? stopped_text() : program + " was stopped";
        case ChildEnd::How::signalled:
            if (command.cpu_seconds > 0 && end.status == SIGXCPU)
                return program + " used more than its " + std::to_string(command.cpu_seconds) +
                       " s of processor time: the job is stopped";
            return program + " was stopped by signal " + std::to_string(end.status) + " (" +
                   strsignal(end.status) + ")";
        case ChildEnd::How::exited:
            break;
    }
    if (kind == LineSplitter::Kind::ghostscript) {
        if (lines.memory_error())
            return "Ghostscript could not print the document: it ran out of memory (the limit is " +
                   std::to_string(job.limits.memory_mib) + " MiB)";
        if (end.status != 0 || lines.page_error() || printer.sent() == 0)
            // Ghostscript ends well on a file it cannot read as a document,
            // and on a page it could not draw: a failed job, not an empty one.
            return "Ghostscript could not print the document";
    } else if (end.status != 0) {
        return "vls80 ended with exit status " + std::to_string(end.status);
    }
    if (job.copies > 1 && !printer.send_copies())
        return printer.failure().empty() ? stopped_text() : printer.failure();
    return "";
}

// The form length of a page size, as vls80 takes it: the PPD's exact
// *VlsFormLength of the size, or the height of a custom size
// (Custom.WIDTHxHEIGHT, in points or with in, mm, cm); "" for none (Letter,
// the program's own 11 inches) and for a height vls80 cannot take.
std::string form_length_of(const std::string& size, const QueuePpd& ppd, MessageLog& log) {
    if (size.empty()) return "";
    if (auto exact = ppd.attribute("VlsFormLength", size.c_str())) return *exact;
    if (size.compare(0, 7, "Custom.") != 0) return "";
    const std::size_t x = size.find('x', 7);
    std::string height = x == std::string::npos ? "" : size.substr(x + 1);
    if (!height.empty() && height.find_first_not_of("0123456789.") == std::string::npos)
        height += "pt";
    PaperLength n{};
    if (!parse_length(height, kShortestForm, kLongestForm, n)) {
        log.own_line("INFO", "the custom size's height is no form length from 0.5 to 22 inches");
        return "";
    }
    return height;
}

std::string print_text(const Job& job, const FilterSetup& setup, const QueuePpd& ppd) {
    MessageLog& log = *job.log;
    std::string program;
    const char* env = std::getenv("VLS80");
    std::string wanted = env != nullptr && *env != 0 ? env : setup.vls80_program;
    if (::access(wanted.c_str(), X_OK) == 0) program = wanted;
    if (program.empty()) program = find_program("vls80");
    if (program.empty()) return "vls80 not found (not at " + wanted + ", nor on PATH)";

    // The job's charset: the one of its document format, else the one the
    // client gave, which the scheduler keeps; without one vls80 chooses.
    const char* type = std::getenv("CONTENT_TYPE");
    std::string charset = charset_of_format(type != nullptr ? type : "");
    if (charset.empty()) charset = charset_from_scheduler(job.job_id);
    std::string note;
    charset = usable_charset(charset, &note);
    if (!note.empty()) log.own_line("INFO", note);

    // One argument each; the option values are words of the table's lists.
    std::vector<std::string> args = {program, "--batch", "--lpt1=-", "--eject",
                                     "--encoding=" + charset};
    for (const std::string& o : job.plan.job_options) args.push_back(o);
    if (std::string length = form_length_of(job.plan.page_size, ppd, log); !length.empty())
        args.push_back("--form-length=" + length);
    std::string shown = "printing with vls80";
    for (std::size_t i = 1; i < args.size(); ++i) shown += " " + args[i];
    for (const std::string& s : job.plan.switches) shown += " " + s;
    log.own_line("INFO", shown);
    args.insert(args.end(), {"--", job.input, "LPT1"});
    for (const std::string& s : job.plan.switches) args.push_back(s);

    ChildCommand command;
    command.argv = args;
    return print_through(job, command, LineSplitter::Kind::vls80_console, "vls80", nullptr);
}

std::string print_document(const Job& job, const QueuePpd& ppd) {
    MessageLog& log = *job.log;
    const char* gs_name = std::getenv("VLS80_GS");
    std::string gs = find_program(gs_name != nullptr && *gs_name != 0 ? gs_name : "gs");
    if (gs.empty()) return "Ghostscript (gs) is needed to print PDF and PostScript";

    // The page size's PaperDimension in the PPD and the left edge of its
    // ImageableArea; Letter without them. Pages of another size are scaled
    // to fit.
    PageGeometry page = ppd.page_size(job.plan.page_size).value_or(PageGeometry{});
    // The drivers print a page's columns from 0.2 inch (14.4 points) on as
    // the printer's first column, which is at the imageable area's left edge:
    // the page moves by the difference, so its ink lands where it is drawn.
    // The queue's offsets move it further, right and down (the device's
    // PageOffset runs down the page).
    char offset_text[64];
    std::snprintf(offset_text, sizeof offset_text, "%.2f %.2f",
                  14.4 - page.left + job.plan.offset_right, job.plan.offset_down);
    log.own_line("INFO", "printing with Ghostscript (" + job.plan.gs_device + ", " +
                             format_points(page.width) + "x" + format_points(page.height) +
                             " points)");

    // Ghostscript's own temporary files go to a folder of this job alone,
    // the only one besides its input that -dSAFER lets a document touch.
    std::string gs_tmp = job.dir->path() + "/gs";
    if (::mkdir(gs_tmp.c_str(), 0700) != 0)
        return "cannot make a temporary folder: " + errno_text(errno);
    ChildCommand command;
    command.argv = {gs,
                    "-q",
                    "-dSAFER",
                    "-dBATCH",
                    "-dNOPAUSE",
                    "-sstdout=%stderr",
                    "-sDEVICE=" + job.plan.gs_device,
                    "-r240x216",
                    "-dDEVICEWIDTHPOINTS=" + format_points(page.width),
                    "-dDEVICEHEIGHTPOINTS=" + format_points(page.height),
                    "-dFIXEDMEDIA",
                    "-dPDFFitPage",
                    "-dPSFitPage",
                    "-sOutputFile=%stdout",
                    "-c",
                    std::string("<< /PageOffset [") + offset_text + "] >> setpagedevice",
                    "-f",
                    job.input};
    // The pages asked for; a document that comes through CUPS's pdftopdf
    // (vnd.cups-pdf) has them chosen already.
    const char* type = std::getenv("CONTENT_TYPE");
    if (!job.plan.page_ranges.empty() &&
        std::string_view(type != nullptr ? type : "").find("vnd.cups-pdf") ==
            std::string_view::npos)
        command.argv.insert(command.argv.begin() + 4, "-sPageList=" + job.plan.page_ranges);
    const char* path = std::getenv("PATH");
    command.env = {"PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
                   "TMPDIR=" + gs_tmp,
                   "TEMP=" + gs_tmp,
                   "TMP=" + gs_tmp,
                   "LC_ALL=C",
                   "HOME=" + gs_tmp};
    command.memory_bytes = job.limits.memory_mib << 20;
    command.cpu_seconds = job.limits.cpu_seconds;
    PageCounter pages(job.limits.pages);
    // On a form length of the page size, the pages' form feeds are placed.
    std::string length = form_length_of(job.plan.page_size, ppd, log);
    PaperLength exact{};
    std::optional<FormFeeds> forms;
    if (!length.empty() && parse_length(length, kShortestForm, kLongestForm, exact))
        forms.emplace(exact);
    return print_through(job, command, LineSplitter::Kind::ghostscript, "Ghostscript", &pages,
                         forms ? &*forms : nullptr);
}

std::string base_name(const char* path) {
    std::string s = path != nullptr ? path : "";
    std::size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

}  // namespace

int filter_main(int argc, char** argv, const FilterSetup& setup) {
    Job job;
    // The name the program was run by: CUPS makes argv[0] the queue's name.
    const char* path = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    job.name = base_name(path != nullptr ? path : argv[0]);
    MessageLog log(Limits{}.messages);
    if (argc < 6 || argc > 7) {
        log.own_line("ERROR",
                     "usage: " + std::string(job.name == "vls80-gs" ? "vls80-gs" : "vls80-cups") +
                         " job-id user title copies options [file]");
        return 1;
    }
    install_stop_handler();
    ::setenv("LC_ALL", "C", 1);

    QueuePpd ppd;
    ppd.open(std::getenv("PPD"));
    job.limits.pages = limit_from(ppd, "VlsPageLimit", job.limits.pages, log);
    job.limits.memory_mib = limit_from(ppd, "VlsMemoryLimit", job.limits.memory_mib, log);
    job.limits.cpu_seconds = limit_from(ppd, "VlsTimeLimit", job.limits.cpu_seconds, log);
    job.limits.messages = limit_from(ppd, "VlsMessageLimit", job.limits.messages, log);
    log.set_max_lines(job.limits.messages);
    job.log = &log;

    // The job's options win over the queue's defaults.
    JobOptions options(argv[5]);
    job.plan = plan_job([&](std::string_view name) -> std::optional<std::string> {
        if (auto v = options.get(name)) return v;
        return ppd.default_choice(name);
    });
    for (const std::string& note : job.plan.notes) log.own_line("INFO", note);

    JobDir dir;
    const char* tmpdir = std::getenv("TMPDIR");
    if (!dir.make(tmpdir != nullptr && *tmpdir != 0 ? tmpdir : "/tmp")) {
        log.own_line("ERROR", "cannot make a temporary folder in " +
                                  std::string(tmpdir != nullptr && *tmpdir != 0 ? tmpdir : "/tmp") +
                                  ": " + errno_text(errno));
        return 1;
    }
    job.dir = &dir;
    job.job_id = argv[1];
    job.copies = parse_copies(argv[4], log);

    std::string failure;
    if (argc == 7) {
        job.input = argv[6];
        int fd = ::open(job.input.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) failure = "cannot read " + job.input + ": " + errno_text(errno);
        if (fd >= 0) ::close(fd);
    } else {
        job.input = dir.path() + "/job";
        save_stdin(job.input, &failure);
        if (failure.empty() && stop_requested()) failure = stopped_text();
    }
    if (failure.empty())
        failure = job.name == "vls80-gs" ? print_document(job, ppd) : print_text(job, setup, ppd);
    dir.remove();
    if (!failure.empty()) {
        log.own_line("ERROR", failure);
        return 1;
    }
    return 0;
}

}  // namespace vls::cups
