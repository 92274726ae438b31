#pragma once
// One write of a whole buffer to a file descriptor.

#include <cstddef>

namespace vls {

// Writes all `size` bytes, retrying short writes and EINTR; false on the
// first other failure (errno tells why).
bool write_all(int fd, const void* data, std::size_t size);

}  // namespace vls
