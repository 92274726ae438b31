#include "platform/fake_files.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/name_field.h"

namespace vls {
namespace {

// The fake reads as the system does: 128-byte records, the last partial one
// padded with zeros, never more than the transfer area's room, and the end
// as no data; a handle reads what is left up to its count.
TEST(FakeFiles, ReadsRecordsAndHandlesAsTheSystemDoes) {
    FakeFiles files;
    files.content["F.TXT"] = std::string(130, 'r');
    Fcb fcb;
    parse_name_field(" F.TXT", 0, fcb.field);
    ASSERT_EQ(files.fcb_open(fcb), 0);
    std::array<u8, 140> area{};
    area.fill(0xEE);
    files.set_transfer_address(area.data(), 128);
    EXPECT_EQ(files.fcb_read_sequential(fcb), kFcbReadOk);
    EXPECT_EQ(area[127], 'r');
    EXPECT_EQ(files.fcb_read_sequential(fcb), kFcbReadPartial);
    EXPECT_EQ(area[1], 'r');
    EXPECT_EQ(area[2], 0) << "padded";
    EXPECT_EQ(area[128], 0xEE) << "nothing past the room";
    EXPECT_EQ(files.fcb_read_sequential(fcb), kFcbReadEof);
    EXPECT_EQ(files.fcb_close(fcb), 0);

    u16 handle = 0, got = 0;
    files.content["IN"] = "abc";
    ASSERT_TRUE(files.handle_open(reinterpret_cast<const u8*>("IN"), handle));
    u8 buf[2];
    EXPECT_TRUE(files.handle_read(handle, buf, 2, got));
    EXPECT_EQ(got, 2);
    EXPECT_TRUE(files.handle_read(handle, buf, 2, got));
    EXPECT_EQ(got, 1);
    EXPECT_EQ(buf[0], 'c');
    EXPECT_TRUE(files.handle_close(handle));
    EXPECT_FALSE(files.handle_read(handle, buf, 2, got)) << "closed";
    EXPECT_FALSE(files.handle_open(reinterpret_cast<const u8*>("NONE"), handle));
    EXPECT_EQ(files.opened, (std::vector<std::string>{"F.TXT", "IN", "NONE"}));
}

}  // namespace
}  // namespace vls
