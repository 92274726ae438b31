// Reading the input through the POSIX file services.
#include "platform/posix_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace vls {
namespace {

// A read of many bytes from a pipe gives what has arrived and does not wait
// for the rest: a line typed into a pipe is taken while the writer goes on.
TEST(PosixFiles, AReadFromAPipeTakesWhatHasArrived) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    PosixFiles files({}, "-", p[0], "");
    u16 handle = 0;
    ASSERT_TRUE(files.handle_open(reinterpret_cast<const u8*>("-"), handle));
    ASSERT_EQ(write(p[1], "one\n", 4), 4);
    u8 buf[512];
    u16 got = 0;
    ASSERT_TRUE(files.handle_read(handle, buf, sizeof buf, got));
    EXPECT_EQ(std::string(buf, buf + got), "one\n");
    ASSERT_EQ(write(p[1], "two\n", 4), 4);
    close(p[1]);
    ASSERT_TRUE(files.handle_read(handle, buf, sizeof buf, got));
    EXPECT_EQ(std::string(buf, buf + got), "two\n");
    ASSERT_TRUE(files.handle_read(handle, buf, sizeof buf, got));
    EXPECT_EQ(got, 0);
    files.handle_close(handle);
    close(p[0]);
}

}  // namespace
}  // namespace vls
