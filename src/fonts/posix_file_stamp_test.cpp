// File identities of the POSIX platform, which let the font loader reuse a
// decoded font while its file is unchanged: tested through the font loader,
// so among the font layer's tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fonts/font_builder.h"
#include "fonts/font_loader.h"
#include "platform/posix_platform.h"
#include "runner/scratch_dir.h"

namespace vls {
namespace {

namespace fs = std::filesystem;

Fcb font_fcb(char digit) {
    Fcb f;
    const char name[] = {'F', 'O', 'N', 'T', digit};
    for (std::size_t i = 0; i < 5; ++i) f.field.name[i] = static_cast<u8>(name[i]);
    return f;
}

bool stamp_of(PosixPlatform& p, char digit, std::uint64_t& stamp) {
    Fcb f = font_fcb(digit);
    if (p.fcb_open(f) != 0) return false;
    bool stamped = p.fcb_file_stamp(f, stamp);
    p.fcb_close(f);
    return stamped;
}

// Each test in a fresh current directory, with the shipped fonts as the
// font folder.
class PosixFileStamp : public ::testing::Test {
  protected:
    void SetUp() override {
        old_cwd_ = fs::current_path();
        dir_ = scratch_.path();
        ASSERT_FALSE(dir_.empty());
        fs::current_path(dir_);
        config.batch = true;
        config.font_dirs = {std::string(VLS_SOURCE_DIR) + "/fonts"};
    }
    void TearDown() override { fs::current_path(old_cwd_); }
    // Whether the shipped FONT2's times lie two seconds back, so that it has
    // an identity.
    bool shipped_font_settled() const {
        struct stat st;
        if (stat((config.font_dirs[0] + "/FONT2").c_str(), &st) != 0) return false;
        const std::time_t now = std::time(nullptr);
        return now - st.st_mtime >= 2 && now - st.st_ctime >= 2;
    }

    PosixConfig config;

  private:
    vls::test::ScratchDir scratch_{"vls80-stamp-"};
    fs::path old_cwd_, dir_;
};

TEST_F(PosixFileStamp, OldFilesAreStampedAndJustWrittenOnesAreNot) {
    {
        PosixPlatform p(config);

        // A shipped font: the same stamp each time, once its times lie two
        // seconds back.
        const bool settled = shipped_font_settled();
        std::uint64_t a = 0, b = 0;
        EXPECT_EQ(stamp_of(p, '2', a), settled);
        EXPECT_EQ(stamp_of(p, '2', b), settled);
        EXPECT_EQ(a, b);

        // A font written just now could change again within one tick of the
        // file clock: it is read in full at every load, and every change shows.
        auto state = std::make_unique<FontState>();
        for (int width : {10, 14, 12}) {
            std::vector<u8> font = make_test_font(width);
            std::ofstream("FONT2", std::ios::binary)
                .write(reinterpret_cast<const char*>(font.data()),
                       static_cast<std::streamsize>(font.size()));
            std::uint64_t s = 0;
            EXPECT_FALSE(stamp_of(p, '2', s));
            ASSERT_TRUE(load_font(*state, p, '2', ' '));
            EXPECT_EQ(font_byte(*state, find_glyph(*state, 'A')) & 0x1F, width);
        }
        fs::remove("FONT2");  // the shipped FONT2 is found again
        EXPECT_TRUE(load_font(*state, p, '2', ' '));
        p.finish();
    }
}

// The identity of a font without opening it comes from the path where it
// was last found: a file put since into a folder searched earlier is found
// by the next open, which moves the remembered path to it.
TEST_F(PosixFileStamp, WithoutOpeningTheFileLooksWhereItWasFound) {
    {
        PosixPlatform p(config);
        const bool settled = shipped_font_settled();

        Fcb f = font_fcb('2');
        std::uint64_t by_name = 0, opened = 0;
        EXPECT_FALSE(p.fcb_name_stamp(f, by_name)) << "never opened";
        EXPECT_EQ(stamp_of(p, '2', opened), settled);
        EXPECT_EQ(p.fcb_name_stamp(f, by_name), settled);
        EXPECT_EQ(by_name, opened);

        std::vector<u8> font = make_test_font(10);
        std::ofstream("FONT2", std::ios::binary)
            .write(reinterpret_cast<const char*>(font.data()),
                   static_cast<std::streamsize>(font.size()));
        std::uint64_t again = 0;
        EXPECT_EQ(p.fcb_name_stamp(f, again), settled);
        EXPECT_EQ(again, opened) << "still the shipped file";
        EXPECT_FALSE(stamp_of(p, '2', again)) << "the new file, just written";
        EXPECT_FALSE(p.fcb_name_stamp(f, again)) << "now looked at in the current directory";
        fs::remove("FONT2");
        EXPECT_FALSE(p.fcb_name_stamp(f, again)) << "gone from there";
        p.finish();
    }
}

}  // namespace
}  // namespace vls
