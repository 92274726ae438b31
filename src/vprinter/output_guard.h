// Opens output files so that no output ever replaces the input or another
// output of the same run. Files are told apart by device and inode, so a
// second name (a link, "dir/../x", /dev/stdout) does not hide a file; an
// output is truncated only after it is known to be none of them.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace vls::printer {

class OutputGuard {
  public:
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

  private:
    struct Known {
        dev_t dev;
        ino_t ino;
        std::string name;  // "the input file", "the output a-1.png"
    };
    const Known* find(dev_t dev, ino_t ino) const;

    std::vector<Known> files_;
    bool clashed_ = false;
};

}  // namespace vls::printer
