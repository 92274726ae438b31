#include "host/destinations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace vls {

namespace {

// A file as the system knows it: device and file number when it exists,
// else its folder's and its name, so that two names of a file not yet
// made are seen to be one.
struct FileId {
    bool known = false;
    bool device = false;  // a character device: never the same file
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name;  // for a file not yet made, its name in folder dev/ino

    bool operator==(const FileId& o) const {
        return known && o.known && !device && !o.device && dev == o.dev && ino == o.ino &&
               name == o.name;
    }
};

FileId id_of_stat(const struct stat& st) {
    FileId id;
    id.known = true;
    id.device = S_ISCHR(st.st_mode);
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    return id;
}

FileId id_of_fd(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? id_of_stat(st) : FileId{};
}

FileId id_of_path(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return id_of_stat(st);
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (stat(dir.c_str(), &st) != 0) return {};
    FileId id = id_of_stat(st);
    id.name = slash == std::string::npos ? path : path.substr(slash + 1);
    return id;
}

FileId id_of_input(const std::string& word, int in_fd) {
    if (word == "-") return id_of_fd(in_fd);
    // The job opens the word without a trailing ":".
    std::string name = word;
    if (!name.empty() && name.back() == ':') name.pop_back();
    return name.empty() ? FileId{} : id_of_path(name);
}

FileId id_of_output(const std::string& dest, int out_fd) {
    return dest == "-" ? id_of_fd(out_fd) : id_of_path(dest);
}

// A PNG preview of several pages writes OUT-1.png, OUT-2.png ... beside
// OUT.png: whether `other` is one of those.
bool is_page_file_of(const std::string& preview, const FileId& other) {
    const std::string png = ".png";
    if (preview.size() <= png.size() ||
        preview.compare(preview.size() - png.size(), png.size(), png) != 0)
        return false;
    const std::string stem = preview.substr(0, preview.size() - png.size()) + "-";
    for (int page = 1; page <= 9; ++page) {
        // The first pages are enough to catch a name typed by mistake.
        if (id_of_path(stem + std::to_string(page) + png) == other) return true;
    }
    return false;
}

std::string port_name(int port) {
    return "lpt" + std::to_string(port + 1);
}

}  // namespace

bool is_printer_device(const std::string& dest, int out_fd) {
    struct stat st, null_st;
    const int r = dest == "-" ? fstat(out_fd, &st) : stat(dest.c_str(), &st);
    if (r != 0 || !S_ISCHR(st.st_mode)) return false;
    return stat("/dev/null", &null_st) != 0 || st.st_rdev != null_st.st_rdev;
}

std::string check_destinations(const RunFiles& f) {
    const FileId input = id_of_input(f.input, f.in_fd);
    FileId port;
    if (f.port >= 0) {
        port = id_of_output(f.port_dest, f.out_fd);
        if (port == input)
            return port_name(f.port) + " destination " + f.port_dest + " is the input file";
    }
    if (f.preview) {
        const FileId preview = id_of_path(*f.preview);
        if (preview == input || is_page_file_of(*f.preview, input))
            return "preview destination " + *f.preview + " is the input file";
        if (f.port >= 0 && (preview == port || is_page_file_of(*f.preview, port)))
            return "preview destination " + *f.preview + " is also the " + port_name(f.port) +
                   " destination";
    }
    return "";
}

bool is_default_destination(int port, const std::string& dest) {
    return port >= 0 && port < 3 && dest == PosixConfig{}.lpt[static_cast<std::size_t>(port)];
}

int report_run(const PosixPlatform& platform, const RunFiles& f, int status, int err_fd) {
    FILE* err = err_fd == 2 ? stderr : fdopen(dup(err_fd), "w");
    if (err == nullptr) return status;
    if (!platform.input_error().empty()) {
        std::fprintf(err, "vls80: %s\n", platform.input_error().c_str());
        if (status == 0) status = 1;
    }
    bool port_failed = false;
    for (u16 port = 0; port < 3; ++port) {
        const std::string& e = platform.port_error(port);
        if (e.empty()) continue;
        std::fprintf(err, "vls80: %s\n", e.c_str());
        port_failed = true;
    }
    if (!port_failed && f.port >= 0 && platform.port_used(static_cast<u16>(f.port)) &&
        is_default_destination(f.port, f.port_dest) && isatty(err_fd))
        std::fprintf(err, "vls80: printer output in %s\n", f.port_dest.c_str());
    if (err == stderr)
        std::fflush(err);
    else
        std::fclose(err);
    return status;
}

}  // namespace vls
