#include "cups/job_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace vls::cups {

bool JobDir::make(const std::string& tmpdir) {
    std::string pattern = (tmpdir.empty() ? std::string("/tmp") : tmpdir) + "/vls80-cups.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) return false;  // mkdtemp makes it 0700
    path_ = name.data();
    return true;
}

void JobDir::remove() {
    if (path_.empty()) return;
    std::error_code ignored;  // a folder that cannot go is left to the system's cleaner
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
}

}  // namespace vls::cups
