/*
 * Keeps a list of device and inode pairs and refuses to open for writing a file that is on it. The
 * protect functions put inputs on the list, so they must run before the outputs are opened. A
 * successful open() adds its own file, so the next open() of the same file is refused as well.
 */
#include "vprinter/output_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vls::printer {

void OutputGuard::protect_descriptor(int fd, const std::string& name) {
    struct stat st;
    if (fstat(fd, &st) == 0) files_.push_back({st.st_dev, st.st_ino, name});
}

void OutputGuard::protect_path(const std::string& path, const std::string& name) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) files_.push_back({st.st_dev, st.st_ino, name});
}

// The result points into files_ and holds only until the next push_back; both callers are done
// with it by then.
const OutputGuard::Known* OutputGuard::find(dev_t dev, ino_t ino) const {
    for (const Known& k : files_)
        if (k.dev == dev && k.ino == ino) return &k;
    return nullptr;
}

std::string OutputGuard::clash(const std::string& path) const {
    struct stat st;
    // A path that cannot be examined, such as an output not made yet, clashes with nothing.
    if (stat(path.c_str(), &st) != 0) return {};
    const Known* k = find(st.st_dev, st.st_ino);
    return k ? k->name : std::string();
}

std::FILE* OutputGuard::open(const std::string& path, std::string* error) {
    // Opened without O_TRUNC: what is there stays until it is known to be
    // neither the input nor an output already written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    // Asks the descriptor, not the path, so the file checked is the one emptied and written below
    // even if the name changes meanwhile.
    if (fstat(fd, &st) != 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    if (const Known* k = find(st.st_dev, st.st_ino)) {
        *error = "the output " + path + " is " + k->name +
                 ", which it would overwrite; it was left as it was";
        clashed_ = true;
        ::close(fd);
        return nullptr;
    }
    // Devices and pipes are written as they are; only files are emptied.
    if (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // On success the stream owns the descriptor and the caller's fclose closes both; on failure it
    // must still be closed here.
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    files_.push_back({st.st_dev, st.st_ino, "the output " + path});
    return f;
}

}  // namespace vls::printer
