// Reuse of decoded fonts on a platform that can tell that a file is unchanged,
// also while the renderer reloads fonts for the rows of a line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devices/escp_device.h"
#include "fonts/font_builder.h"
#include "fonts/font_loader.h"
#include "platform/fake_services.h"
#include "render/line_renderer.h"
#include "render/passes.h"
#include "render/placement.h"
#include "render/render_run.h"

namespace vls {
namespace {

// A fake whose file identity is a hash of the content (unless `stamps` is
// cleared), also without opening the file when `name_stamps` is set, and
// which counts the records read and the identities asked for.
class StampingFiles : public FakeFiles {
  public:
    bool stamps = true;
    bool name_stamps = false;
    int reads = 0;
    int name_looks = 0;
    bool fcb_file_stamp(const Fcb& fcb, std::uint64_t& stamp) override {
        if (!stamps) return false;
        std::string name;
        for (u8 c : fcb.field.name)
            if (c != ' ') name.push_back(static_cast<char>(c));
        auto it = content.find(name);
        if (it == content.end()) return false;
        stamp = std::hash<std::string>{}(it->second);
        return true;
    }
    bool fcb_name_stamp(const Fcb& fcb, std::uint64_t& stamp) override {
        ++name_looks;
        return name_stamps && fcb_file_stamp(fcb, stamp);
    }
    u8 fcb_read_sequential(Fcb& fcb) override {
        ++reads;
        return FakeFiles::fcb_read_sequential(fcb);
    }
};

// The records of RenderFixture over the services of the test's.
struct Records {
    explicit Records(Services s) : services(s) {}
    Services services;
    PrintOptions options;
    StyleState style;
    FontDigits font_digits{};
    LineState line;
    BandState band;
    FontState font;
    EscpDevice printer{services.ports, services.console, options.printer_port};
    RenderRun render{line, band, font, services.fonts, printer, options};
};

// The render records on those files and the fakes of the other roles.
struct StampingRun {
    StampingFiles files;
    FakeServices others;
    Records run{
        Services{others.system, files, files, others.console, others.screen, others.printer}};
};

// Loads font f (0-99) by its digits.
bool load_font_number(Records& run, int f) {
    if (f < 10) return load_font(run.font, run.services.fonts, static_cast<u8>('0' + f), ' ');
    return load_font(run.font, run.services.fonts, static_cast<u8>('0' + f / 10),
                     static_cast<u8>('0' + f % 10));
}

std::string font_file(int width) {
    std::vector<u8> f = make_test_font(width);
    return std::string(f.begin(), f.end());
}

// Width byte of 'A' in the loaded font.
int width_of_a(const Records& run) {
    return font_byte(run.font, find_glyph(run.font, 'A')) & 0x1F;
}

TEST(FontCache, ReusesUnchangedFilesLookingAtThemOnceALine) {
    for (bool name_stamps : {false, true}) {
        SCOPED_TRACE(name_stamps ? "identity without opening" : "identity of the open file");
        StampingRun fake;
        fake.files.name_stamps = name_stamps;
        Records& run = fake.run;
        for (int f = 1; f <= 10; ++f)
            fake.files.content["FONT" + std::to_string(f)] = font_file(f + 2);
        // Each load in a line of its own: two fonts in turn, then more fonts
        // than the cache holds.
        const std::vector<int> order = {1, 2, 1, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 1, 10};
        std::vector<int> reads_per_load;
        for (int f : order) {
            ++run.font.line;
            int before = fake.files.reads;
            ASSERT_TRUE(load_font_number(run, f)) << f;
            EXPECT_EQ(width_of_a(run), f + 2) << f;
            EXPECT_EQ(run.font.loaded_font, f);
            // The glyph table that comes with the font is the one of its bytes.
            ASSERT_NE(run.font.glyphs, nullptr);
            EXPECT_EQ(run.font.glyphs->entry['A'].width, f + 2) << f;
            reads_per_load.push_back(fake.files.reads - before > 0 ? 1 : 0);
        }
        // 1 is dropped from the eight slots by 3 to 10 being loaded after it.
        EXPECT_EQ(reads_per_load, (std::vector<int>{1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
        // An identity found without opening spares the open of a cached font.
        const std::size_t opens = name_stamps ? 11 : order.size();
        EXPECT_EQ(fake.files.opened.size(), opens);
        EXPECT_EQ(fake.files.name_looks, static_cast<int>(order.size()));

        // In one line a font already looked at is taken without asking the
        // platform anything: 10 was looked at in this line, 1 only once more.
        for (int f : {10, 1, 10, 1, 10}) {
            ASSERT_TRUE(load_font_number(run, f));
            EXPECT_EQ(width_of_a(run), f + 2) << f;
        }
        EXPECT_EQ(fake.files.opened.size(), opens + (name_stamps ? 0 : 1));
        EXPECT_EQ(fake.files.name_looks, static_cast<int>(order.size()) + 1);
    }
}

TEST(FontCache, AChangedMissingOrInvalidFileIsSeenAtTheNextLine) {
    for (bool name_stamps : {false, true}) {
        SCOPED_TRACE(name_stamps ? "identity without opening" : "identity of the open file");
        StampingRun fake;
        fake.files.name_stamps = name_stamps;
        Records& run = fake.run;
        fake.files.content["FONT1"] = font_file(10);
        fake.files.content["FONT2"] = font_file(12);
        ASSERT_TRUE(load_font(run.font, run.services.fonts, '2', ' '));
        ASSERT_TRUE(load_font(run.font, run.services.fonts, '1', ' '));

        fake.files.content.erase("FONT2");
        EXPECT_TRUE(load_font(run.font, run.services.fonts, '2', ' '));  // the line goes on with it
        EXPECT_EQ(width_of_a(run), 12);
        ASSERT_TRUE(load_font(run.font, run.services.fonts, '1', ' '));
        ++run.font.line;
        EXPECT_FALSE(load_font(run.font, run.services.fonts, '2', ' '));
        EXPECT_EQ(width_of_a(run), 10);  // the previous font stays

        fake.files.content["FONT2"] = font_file(14);
        ++run.font.line;
        EXPECT_TRUE(load_font(run.font, run.services.fonts, '2', ' '));
        EXPECT_EQ(width_of_a(run), 14);

        fake.files.content["FONT2"] = "not a font file, not a font file";
        ++run.font.line;
        EXPECT_FALSE(load_font(run.font, run.services.fonts, '2', ' '));
        ASSERT_TRUE(load_font(run.font, run.services.fonts, '1', ' '));
        // Unchanged and still invalid.
        EXPECT_FALSE(load_font(run.font, run.services.fonts, '2', ' '));
        ++run.font.line;
        EXPECT_FALSE(load_font(run.font, run.services.fonts, '2', ' '));

        fake.files.fail_fcb_close = true;
        fake.files.content["FONT1"] = font_file(11);
        ++run.font.line;
        EXPECT_FALSE(load_font(run.font, run.services.fonts, '1', ' '));
    }
}

TEST(FontCache, PrintsTheSameBytesAsReadingEachTime) {
    // A line mixing fonts reloads them while its rows are rendered.
    auto print = [](StampingRun& fake) {
        Records& run = fake.run;
        fake.files.content["FONT1"] = font_file(10);
        fake.files.content["FONT2"] = std::string(font_file(16));
        fake.files.content["FONT2"].resize(9000, '\x5A');  // a file with trailing bytes
        for (int f : {1, 2, 2, 1, 2, 1}) {
            EXPECT_TRUE(load_font(run.font, run.services.fonts, static_cast<u8>('0' + f), ' '));
            run.style.selected_font = static_cast<u8>(f);
            place_glyph(run.render, run.style, 'A');
            ++run.line.column;
        }
        run.font_digits = {'1', ' '};
        run.style.selected_font = 1;
        EXPECT_TRUE(print_line(run.render, run.style, run.font_digits));
        return fake.others.printer.bytes;
    };
    StampingRun plain, stamping;
    plain.files.stamps = false;
    std::vector<u8> expected = print(plain);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(print(stamping), expected);
    // Read at each of the six loads, or once a font: the line's rows take
    // the strips drawn when they were placed.
    EXPECT_EQ(plain.files.opened.size(), 6u);
    EXPECT_EQ(stamping.files.opened, (std::vector<std::string>{"FONT1", "FONT2"}));
    EXPECT_EQ(stamping.files.reads * 3, plain.files.reads);
}

}  // namespace
}  // namespace vls
