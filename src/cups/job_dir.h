// The job's private folder: made with mode 0700 under the TMPDIR the filter
// is given, removed with all it holds when the job ends.
#pragma once

#include <string>

namespace vls::cups {

class JobDir {
  public:
    JobDir() = default;
    JobDir(const JobDir&) = delete;
    JobDir& operator=(const JobDir&) = delete;
    ~JobDir() { remove(); }

    // Makes "TMPDIR/vls80-cups.XXXXXX"; false with errno set on failure.
    bool make(const std::string& tmpdir);
    void remove();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace vls::cups
