// The CUPS backend "escpview": a queue whose device is escpview:/FOLDER
// prints each raw job into one PDF in FOLDER, named from the job's number
// and title (job-12-Invoice_4711.pdf), written whole and readable by the
// job's owner alone. Installed so that CUPS runs it as root (mode 0700): it
// makes the folder (root's, 0755) when missing and gives the PDF to the
// user who printed it.
//
//   escpview                                   lists the device for lpinfo
//   escpview JOB USER TITLE COPIES OPTIONS [FILE]   prints a job (DEVICE_URI set)
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "escpview/spool.h"

namespace {

using namespace vls::escpview;

// CUPS's backend exit codes.
constexpr int kOk = 0, kFailed = 1, kStop = 4;

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "ERROR: %s\n", message.c_str());
    return status;
}

// The folder of "escpview:/FOLDER" or "escpview:///FOLDER"; empty when the
// URI is not one.
std::string folder_of(const char* uri) {
    const std::string u = uri ? uri : "";
    const std::string scheme = "escpview:";
    if (u.compare(0, scheme.size(), scheme) != 0) return {};
    std::string path = u.substr(scheme.size());
    if (path.compare(0, 2, "//") == 0) path = path.substr(2);
    if (path.empty() || path[0] != '/') return {};
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        std::puts("direct escpview \"Velloset escpview\" \"Virtual ESC/P printer (PDF files)\"");
        return kOk;
    }
    if (argc < 6 || argc > 7) {
        std::fprintf(stderr, "usage: escpview JOB USER TITLE COPIES OPTIONS [FILE]\n");
        return kFailed;
    }
    const std::string folder = folder_of(std::getenv("DEVICE_URI"));
    if (folder.empty())
        return fail(kStop, "the device URI must be escpview:/FOLDER, an absolute folder");
    const long job = std::atol(argv[1]);
    const std::string user = argv[2], title = argv[3];

    umask(077);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) {
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return fail(kStop, "cannot make " + folder + ": " + std::strerror(errno));
        chmod(folder.c_str(), 0755);
    } else if (!S_ISDIR(st.st_mode)) {
        return fail(kStop, folder + " is not a folder");
    }

    int in = 0;
    if (argc == 7 && (in = open(argv[6], O_RDONLY | O_CLOEXEC)) < 0)
        return fail(kFailed, std::string("cannot open the job: ") + std::strerror(errno));

    // A name no file has yet: job numbers start again with a new scheduler.
    const std::string base = spool_file_name(job, title);
    std::string name = base;
    for (int n = 2; access((folder + "/" + name).c_str(), F_OK) == 0 && n < 1000; ++n)
        name = base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".pdf";
    PreviewOptions options;
    options.jobs = 2;
    SpoolLimits limits;
    limits.idle_seconds = 300;
    SpoolResult result;
    std::string error;
    if (!spool_job(in, folder, name, options, limits, &result, &error))
        return fail(kFailed, "job " + std::to_string(job) + ": " + error);
    if (result.file.empty()) {
        std::fprintf(stderr, "INFO: job %ld sent no data; no PDF written\n", job);
        return kOk;
    }

    // The job's owner reads the file, no one else. Not root: the scheduler's
    // user keeps it, and the owner can read it.
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
    mode_t mode = 0644;
    if (geteuid() == 0) {
        mode = 0600;
        if (const passwd* pw = getpwnam(user.c_str())) {
            uid = pw->pw_uid;
            gid = pw->pw_gid;
        }
    }
    if (!hand_over(result.file, uid, gid, mode, &error))
        return fail(kFailed, "job " + std::to_string(job) + ": cannot give the PDF to " + user +
                                 ": " + error);
    std::fprintf(stderr, "INFO: %d page%s in %s\n", result.pages, result.pages == 1 ? "" : "s",
                 result.file.c_str());
    std::fprintf(stderr, "PAGE: total %d\n", result.pages);
    return kOk;
}
