// The files of a test: a scratch folder, and a file read back whole.
//
// ScratchDir: a new empty folder of a test's own under the test's temporary folder,
// removed with all it holds when the object goes, unless the test has
// failed: then it stays to be looked at. Other checkouts on the machine may
// run the same tests at the same time, so the name is unique.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace vls::test {

class ScratchDir {
  public:
    // `prefix` starts the folder's name; path() is empty when none could
    // be made.
    explicit ScratchDir(const std::string& prefix) {
        std::string t = (std::filesystem::path(testing::TempDir()) / (prefix + "XXXXXX")).string();
        if (mkdtemp(t.data()) != nullptr) path_ = t;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty() && !testing::Test::HasFailure()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The bytes of a file; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace vls::test
