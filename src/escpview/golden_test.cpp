// The golden page images: each fixture stream in tests/escpview must print
// exactly the committed pages (tests/escpview/regenerate.sh remakes them).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "escpview/image_diff.h"
#include "escpview/preview.h"
#include "escpview/test_support.h"

namespace vls::escpview {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(VLS_SOURCE_DIR) / "tests" / "escpview";

class Golden : public testing::TestWithParam<const char*> {};

TEST_P(Golden, PagesMatchPixelForPixel) {
    const std::string name = GetParam();
    const vls::test::ScratchDir scratch("golden_" + name + "_");
    const fs::path& out = scratch.path();  // a failure keeps the difference images
    ASSERT_FALSE(out.empty());
    PreviewOptions options;
    options.render.dpi = 180;  // as regenerate.sh
    std::string error;
    // Pages are named after the fixture, because the loop below looks up each golden by the page's
    // own filename.
    auto preview = Preview::open((out / (name + ".png")).string(), options, &error);
    ASSERT_TRUE(preview) << error;
    std::FILE* f = std::fopen((kFixtures / (name + ".prn")).c_str(), "rb");
    ASSERT_TRUE(f);
    unsigned char buf[4096];
    // A zero-length read ends the loop, whether at end of file or on a read error.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) preview->feed(buf, n);
    std::fclose(f);
    ASSERT_TRUE(preview->finish(&error)) << error;

    // A page with no golden fails here too: compare_png cannot load the expected file and returns
    // -1, not 0, with the reason in error.
    for (const std::string& file : preview->files()) {
        const fs::path page = fs::path(file).filename();
        const fs::path diff = out / (page.stem().string() + ".diff.png");
        const long differing =
            compare_png((kFixtures / page).string(), file, diff.string(), &error);
        EXPECT_EQ(differing, 0) << page << ": " << error << " (difference image: " << diff
                                << "; tests/escpview/regenerate.sh remakes the goldens)";
    }
    // No page more or less than the goldens.
    int goldens = 0;
    for (const auto& entry : fs::directory_iterator(kFixtures)) {
        const std::string png = entry.path().filename().string();
        // For "pages" this counts pages.png and names starting "pages-", such as pages-2.png. The
        // dash keeps out another fixture whose name merely begins the same way, and difference
        // images left beside the goldens are skipped.
        if (entry.path().extension() == ".png" && png.find(".diff.") == std::string::npos &&
            (png == name + ".png" || png.rfind(name + "-", 0) == 0))
            ++goldens;
    }
    // The loop over files() catches a page without a golden; this count catches a golden whose
    // page was not printed.
    EXPECT_EQ(int(preview->files().size()), goldens);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Golden,
                         testing::Values("text_attributes", "graphics_densities", "colours",
                                         "pages", "charset"));

}  // namespace
}  // namespace vls::escpview
