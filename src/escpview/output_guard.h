// Opens output files so that no output ever replaces the input or another
// output of the same run. Files are told apart by device and inode, so a
// second name (a link, "dir/../x", /dev/stdout) does not hide a file; an
// output is truncated only after it is known to be none of them.
//
// A guard that writes outputs whole writes each file under a temporary name,
// in a hidden folder it makes beside the file (".vls-output-XXXXXX", mode
// 0700), and puts every file under its own name only at commit(), when all
// outputs are complete: a PNG set appears at once. Until then, and for ever
// when the run fails, stops or is killed by SIGTERM, SIGINT or SIGHUP (see
// remove_outputs_on_signals), no file stands under a name asked for.
// Devices and pipes are written as they are.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace vls::escpview {

class OutputGuard {
  public:
    enum class Writes {
        in_place,  // each file is written under its own name as it goes
        whole,     // under a temporary name, renamed at commit()
    };
    explicit OutputGuard(Writes writes = Writes::in_place) : writes_(writes) {}
    OutputGuard(const OutputGuard&) = delete;
    OutputGuard& operator=(const OutputGuard&) = delete;
    // Removes the files not committed.
    ~OutputGuard();

    // Adds a file the outputs must not be: an open descriptor (standard
    // input) or a path. A path that does not exist protects nothing.
    void protect_descriptor(int fd, const std::string& name);
    void protect_path(const std::string& path, const std::string& name);

    // The name of the protected file or earlier output that `path` is, or
    // empty. For a check before anything is written.
    std::string clash(const std::string& path) const;

    // Opens `path` for writing ("wb"), then remembers it as an output.
    // nullptr with `error` set when it cannot be opened, or when it is a
    // protected file or an earlier output (then clashed() is true and the
    // file is left as it was).
    std::FILE* open(const std::string& path, std::string* error);
    bool clashed() const { return clashed_; }

    // Puts every file opened since under its own name (the files must be
    // closed). False with `error` naming the file when one cannot be; the
    // files not yet renamed are then removed.
    bool commit(std::string* error);
    // Removes every file not committed.
    void discard();

  private:
    struct Known {
        dev_t dev;
        ino_t ino;
        std::string name;  // "the input file", "the output a-1.png"
    };
    struct Pending {
        std::string temporary;  // in the folder of its destination
        std::string path;       // the name asked for
        std::string target;     // where it goes: `path`, or the file a link there names
    };
    struct Folder {
        std::string destination;  // the folder the outputs go to
        std::string temporary;    // the hidden folder in it
        int slot;                 // in the table of the signal handler; -1 for none
    };
    const Known* find(dev_t dev, ino_t ino) const;
    std::FILE* open_whole(const std::string& path, std::string* error);
    const Folder* folder_for(const std::string& destination, std::string* error);
    void remove_folders();

    Writes writes_;
    std::vector<Known> files_;
    std::vector<Pending> pending_;
    std::vector<Folder> folders_;
    bool clashed_ = false;
};

// From now on SIGTERM, SIGINT and SIGHUP remove the temporary files of every
// guard before they end the process as they would have.
void remove_outputs_on_signals();

}  // namespace vls::escpview
