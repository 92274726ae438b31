// Fonts loaded through the POSIX platform, whose file stamps let the loader
// reuse a decoded font while its file is unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fonts/font_builder.h"
#include "fonts/font_loader.h"
#include "platform/posix_platform.h"

namespace vls {
namespace {

namespace fs = std::filesystem;

TEST(PosixFileStamp, LoadsSeeEveryChangeAndRemovalOfAFontFile) {
    const fs::path old_cwd = fs::current_path();
    std::string t = (fs::temp_directory_path() / "vls80-stamp-XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    fs::current_path(t);
    PosixConfig config;
    config.batch = true;
    config.font_dirs = {std::string(VLS_SOURCE_DIR) + "/fonts"};
    {
        PosixPlatform p(config);
        vls::Run run(p);
        // FONT2 in the current directory, rewritten between loads; FONT1
        // (shipped) loaded in between so that FONT2 comes from the cache
        // whenever its file is unchanged.
        struct Step {
            int width;
            bool rewrite;
        };
        for (Step step :
             {Step{10, true}, Step{10, false}, Step{14, true}, Step{14, false}, Step{12, true}}) {
            const int width = step.width;
            std::vector<u8> font = make_test_font(width);
            if (step.rewrite)
                std::ofstream("FONT2", std::ios::binary)
                    .write(reinterpret_cast<const char*>(font.data()),
                           static_cast<std::streamsize>(font.size()));
            ASSERT_EQ(load_font(run, '2', ' '), 0);
            EXPECT_EQ(font_byte(run, find_glyph(run, 'A')) & 0x1F, width);
            ASSERT_EQ(load_font(run, '1', ' '), 0);
        }
        std::ofstream("FONT2", std::ios::binary) << "not a font file at all, not at all";
        EXPECT_EQ(load_font(run, '2', ' '), -1);
        fs::remove("FONT2");  // the shipped FONT2 is found again
        EXPECT_EQ(load_font(run, '2', ' '), 0);
        p.finish();
    }
    fs::current_path(old_cwd);
    fs::remove_all(t);
}

}  // namespace
}  // namespace vls
