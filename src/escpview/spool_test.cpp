#include "escpview/spool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "escpview/test_support.h"

namespace vls::escpview {
namespace {

namespace fs = std::filesystem;

// Nothing of a title chooses the path: no folder, no hidden file, no
// control characters, a bounded length.
TEST(Spool, FileNamesKeepTitlesInTheFolder) {
    struct Case {
        const char* title;
        const char* name;
    };
    const Case cases[] = {
        {"", "job-7.pdf"},
        {"Invoice 4711", "job-7-Invoice_4711.pdf"},
        {"../../etc/passwd", "job-7-etc_passwd.pdf"},
        {"/", "job-7.pdf"},
        {"..", "job-7.pdf"},
        {".hidden", "job-7-hidden.pdf"},
        {"a\nb\x1b[2J", "job-7-a_b_2J.pdf"},
        {"report..v2...pdf", "job-7-report._v2._pdf.pdf"},  // no ".." in a name
        {"Gr\xc3\xbc\xc3\x9f"
         "e",
         "job-7-Gr_e.pdf"},
    };
    for (const Case& c : cases) EXPECT_EQ(spool_file_name(7, c.title), c.name) << c.title;
    const std::string name = spool_file_name(7, std::string(500, 'x'));
    EXPECT_EQ(name, "job-7-" + std::string(48, 'x') + ".pdf");
}

// A job over a limit, silent too long or empty leaves no file; one within
// them leaves its PDF whole.
TEST(Spool, JobsWithinTheirLimitsOrNotAtAll) {
    const vls::test::ScratchDir scratch("spool");
    const std::string dir = scratch.path().string();
    ASSERT_FALSE(dir.empty());
    auto job = [&](const std::string& bytes, const SpoolLimits& limits, bool keep_open,
                   SpoolResult* result, std::string* error) {
        int p[2];
        EXPECT_EQ(pipe(p), 0);
        EXPECT_EQ(write(p[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
        if (!keep_open) close(p[1]);
        const bool ok = spool_job(p[0], dir, "job-1.pdf", PreviewOptions{}, limits, result, error);
        close(p[0]);
        if (keep_open) close(p[1]);
        return ok;
    };
    SpoolResult r;
    std::string error;
    SpoolLimits limits;
    ASSERT_TRUE(job("one\r\n\x0ctwo\r\n", limits, false, &r, &error)) << error;
    EXPECT_EQ(r.pages, 2);
    EXPECT_EQ(r.file, dir + "/job-1.pdf");
    ASSERT_TRUE(fs::remove(r.file));
    // A connection that sends nothing leaves no blank page behind.
    ASSERT_TRUE(job("", limits, false, &r, &error)) << error;
    EXPECT_TRUE(r.file.empty());
    EXPECT_EQ(r.pages, 0);

    limits.max_bytes = 10;
    EXPECT_FALSE(job("more than ten bytes", limits, false, &r, &error));
    EXPECT_NE(error.find("longer than 10 bytes"), std::string::npos) << error;
    limits = {};
    limits.max_pages = 1;
    EXPECT_FALSE(job("one\x0ctwo\x0c", limits, false, &r, &error));
    limits = {};
    limits.idle_seconds = 1;
    EXPECT_FALSE(job("never ends", limits, true, &r, &error));
    EXPECT_NE(error.find("no data for 1 seconds"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(dir));  // no PDF, no temporary file
}

// The PDF is given to its owner as root: a name that leads elsewhere by
// then (a link, a second name of another file, a pipe) is left alone, and
// nothing it leads to changes owner or mode.
TEST(Spool, HandsOverOnlyTheFileItWrote) {
    const vls::test::ScratchDir scratch("hand_over");
    const fs::path dir = scratch.path();
    const bool root = geteuid() == 0;
    const uid_t uid = root ? 65534 : static_cast<uid_t>(-1);
    const gid_t gid = root ? 65534 : static_cast<gid_t>(-1);
    auto make = [](const fs::path& p) {
        std::FILE* f = std::fopen(p.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("%PDF-", f);
        std::fclose(f);
        ASSERT_EQ(chmod(p.c_str(), 0644), 0);
    };
    std::string error;
    make(dir / "job-1.pdf");
    ASSERT_TRUE(hand_over((dir / "job-1.pdf").string(), uid, gid, 0600, &error)) << error;
    struct stat st;
    ASSERT_EQ(stat((dir / "job-1.pdf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(st.st_uid, uid);
    }

    make(dir / "victim");
    fs::create_symlink(dir / "victim", dir / "link.pdf");
    fs::create_hard_link(dir / "victim", dir / "second.pdf");
    ASSERT_EQ(mkfifo((dir / "pipe.pdf").c_str(), 0644), 0);
    for (const char* name : {"link.pdf", "second.pdf", "pipe.pdf", "absent.pdf"}) {
        EXPECT_FALSE(hand_over((dir / name).string(), uid, gid, 0600, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    ASSERT_EQ(stat((dir / "victim").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_uid, geteuid());
}

}  // namespace
}  // namespace vls::escpview
