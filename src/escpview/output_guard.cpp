/*
 * Opens output files against a list of known files, and cleans up what was not finished. open()
 * looks the path up in that list, then either opens the file in place, checking once more on the
 * descriptor before emptying it, or passes it to open_whole(), which creates it in a hidden folder
 * that folder_for() makes once for a destination. commit() renames the pending files to their
 * targets; discard(), which the destructor also calls, unlinks them; both then remove the folders.
 * The folder paths are also copied into a static table of slots, which the signal handler reads
 * without a lock.
 */
#include "escpview/output_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vls::escpview {
namespace {

// The hidden folders of the guards, for the signal handler: a slot is free,
// being filled, or holds a path the handler may read at any moment.
constexpr int kSlots = 64;
// Free must be 0: the table is static and starts zeroed, which makes every slot free.
constexpr int kFree = 0, kFilling = 1, kReady = 2;
std::atomic<int> g_slot_state[kSlots];
char g_slot_path[kSlots][PATH_MAX];

// Claims a slot by compare-and-exchange, so that two threads cannot fill the same one. The path is
// copied while the slot is in the filling state, which the handler skips, and is published by the
// store of kReady after it. Gives -1 for a path too long for the table.
int take_slot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        // Set anew on each pass, because a failed exchange overwrites it with the state it found.
        int free = kFree;
        if (!g_slot_state[i].compare_exchange_strong(free, kFilling)) continue;
        std::memcpy(g_slot_path[i], path.c_str(), path.size() + 1);
        g_slot_state[i].store(kReady);
        return i;
    }
    return -1;  // more folders than slots: these are left to the guard
}

void free_slot(int slot) {
    if (slot >= 0) g_slot_state[slot].store(kFree);
}

void empty_folder(const char* path);

// Empties and removes a folder of files with system calls alone, so that a
// signal handler may do it; again while other threads still put files there.
void remove_flat_folder(const char* path) {
    // The limit keeps a signal handler from looping without end while another thread goes on
    // adding files. Any error but "not empty", such as a folder already gone, ends it at once.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        empty_folder(path);
        if (::rmdir(path) == 0 || errno != ENOTEMPTY) return;
    }
}

void empty_folder(const char* path) {
    // O_NOFOLLOW refuses a link in the folder's place, so the files of the folder it points to are
    // not deleted.
    const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (dir >= 0) {
        alignas(8) char buffer[4096];
        for (;;) {
            // The raw call stands in for opendir() and readdir(), which may allocate memory and so
            // are unfit for a signal handler.
            const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                // The layout of the kernel's directory records: 8 + 8 + 2 + 1 bytes put the name
                // at byte 19. offsetof is used because sizeof would count the padding too.
                struct Entry {
                    ino64_t ino;
                    off64_t off;
                    unsigned short reclen;
                    unsigned char type;
                    char name[1];
                };
                const Entry* e = reinterpret_cast<const Entry*>(buffer + at);
                const char* name = buffer + at + offsetof(Entry, name);
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                    ::unlinkat(dir, name, 0);
                // Records vary in length with their names, so each tells where the next begins.
                at += e->reclen;
            }
        }
        ::close(dir);
    }
}

void on_end_signal(int sig) {
    const int saved = errno;
    for (int i = 0; i < kSlots; ++i)
        if (g_slot_state[i].load() == kReady) remove_flat_folder(g_slot_path[i]);
    // The signal is blocked while its handler runs, so raise() leaves it pending; it ends the
    // process by the default action when the handler returns, and the parent sees a death by that
    // signal.
    errno = saved;
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

std::string error_text(const std::string& path, int e) {
    return "cannot write " + path + ": " + std::strerror(e);
}

}  // namespace

void remove_outputs_on_signals() {
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        // Each of the three blocks the others in the handling thread, so a second one does not
        // interrupt the removal.
        sigaddset(&action.sa_mask, sig);
    }
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

OutputGuard::~OutputGuard() {
    discard();
}

void OutputGuard::protect_descriptor(int fd, const std::string& name) {
    struct stat st;
    if (fstat(fd, &st) == 0) files_.push_back({st.st_dev, st.st_ino, name});
}

void OutputGuard::protect_path(const std::string& path, const std::string& name) {
    struct stat st;
    // stat() follows links, so the file protected is the one a link leads to.
    if (stat(path.c_str(), &st) == 0) files_.push_back({st.st_dev, st.st_ino, name});
}

// The pointer is into `files_` and holds until the next file is added.
const OutputGuard::Known* OutputGuard::find(dev_t dev, ino_t ino) const {
    for (const Known& k : files_)
        if (k.dev == dev && k.ino == ino) return &k;
    return nullptr;
}

std::string OutputGuard::clash(const std::string& path) const {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {};
    const Known* k = find(st.st_dev, st.st_ino);
    return k ? k->name : std::string();
}

std::FILE* OutputGuard::open(const std::string& path, std::string* error) {
    struct stat before;
    const bool exists = stat(path.c_str(), &before) == 0;
    if (exists) {
        if (const Known* k = find(before.st_dev, before.st_ino)) {
            *error = "the output " + path + " is " + k->name +
                     ", which it would overwrite; it was left as it was";
            clashed_ = true;
            return nullptr;
        }
    }
    // A new name or a regular file can be replaced by a rename; a device or pipe has to be opened
    // itself and goes on below.
    if (writes_ == Writes::whole && (!exists || S_ISREG(before.st_mode)))
        return open_whole(path, error);

    // Opened without O_TRUNC: what is there stays until it is known to be
    // neither the input nor an output already written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = error_text(path, errno);
        return nullptr;
    }
    struct stat st;
    // The path may have come to lead elsewhere since the first check, so the opened descriptor is
    // checked too, before anything is truncated.
    if (fstat(fd, &st) != 0) {
        *error = error_text(path, errno);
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
        *error = error_text(path, errno);
        ::close(fd);
        return nullptr;
    }
    // With fdopen(), "wb" does not truncate, hence the ftruncate() above. The stream owns the
    // descriptor from here; after a failure it is still ours to close.
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        *error = error_text(path, errno);
        ::close(fd);
        return nullptr;
    }
    files_.push_back({st.st_dev, st.st_ino, "the output " + path});
    return f;
}

// The file goes to where `path` leads (through a link, to the file it names),
// written first in the hidden folder there under its own name.
std::FILE* OutputGuard::open_whole(const std::string& path, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = fs::absolute(path, ec);
    std::error_code absent;  // a file not there yet is no link
    // A link is resolved first because rename() would replace the link itself, not the file it
    // names. A link to nothing fails in canonical() and is reported.
    if (!ec && fs::is_symlink(fs::symlink_status(target, absent)))
        target = fs::canonical(target, ec);
    // A path such as "out/" has no file name and is reported as a directory.
    if (ec || target.filename().empty()) {
        *error = error_text(path, ec ? ec.value() : EISDIR);
        return nullptr;
    }
    // A pending output is not yet at its target, so the inode check in open() cannot find it
    // there; the resolved targets are compared as text instead.
    const std::string target_text = target.string();
    for (const Pending& p : pending_)
        if (p.target == target_text) {
            *error = "the output " + path + " is the output " + p.path +
                     ", which it would overwrite; it was left as it was";
            clashed_ = true;
            return nullptr;
        }
    const Folder* folder = folder_for(target.parent_path().string(), error);
    if (folder == nullptr) {
        *error = error_text(path, errno);
        return nullptr;
    }
    // "out/a.png" is written as "out/.vls-output-XXXXXX/a.png", with the X's replaced by
    // mkdtemp().
    const std::string temporary = folder->temporary + "/" + target.filename().string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = error_text(path, errno);
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        *error = error_text(path, errno);
        ::close(fd);
        ::unlink(temporary.c_str());
        return nullptr;
    }
    struct stat st;
    // A rename keeps the inode, so this entry still identifies the output after commit().
    if (fstat(fd, &st) == 0) files_.push_back({st.st_dev, st.st_ino, "the output " + path});
    pending_.push_back({temporary, path, target_text});
    return f;
}

// Makes the hidden folder inside the destination itself, so that the later rename stays within one
// file system. The pointer returned holds until the next folder is added.
const OutputGuard::Folder* OutputGuard::folder_for(const std::string& destination, std::string*) {
    for (const Folder& f : folders_)
        if (f.destination == destination) return &f;
    std::string name = destination + "/.vls-output-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) return nullptr;
    folders_.push_back({destination, name, take_slot(name)});
    return &folders_.back();
}

bool OutputGuard::commit(std::string* error) {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const Pending& p = pending_[i];
        if (::rename(p.temporary.c_str(), p.target.c_str()) != 0) {
            *error = error_text(p.path, errno);
            // Drops the entries already renamed, so that discard() unlinks just the rest: a
            // failure at index 2 of 5 leaves the first two in place and removes three. The message
            // is made first, since `p` refers into this vector.
            pending_.erase(pending_.begin(), pending_.begin() + long(i));
            discard();
            return false;
        }
    }
    pending_.clear();
    remove_folders();
    return true;
}

void OutputGuard::discard() {
    for (const Pending& p : pending_) ::unlink(p.temporary.c_str());
    pending_.clear();
    // After a commit both lists are empty, so the destructor's call does nothing.
    remove_folders();
}

void OutputGuard::remove_folders() {
    for (const Folder& f : folders_) {
        // The slot is freed after the folder is gone; a signal in between finds a path with
        // nothing behind it, which does no harm.
        remove_flat_folder(f.temporary.c_str());
        free_slot(f.slot);
    }
    folders_.clear();
}

}  // namespace vls::escpview
