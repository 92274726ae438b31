/*
 * Checks how a job's options turn into vls80 arguments, switches, notes and the settings for
 * documents. Each test gives a map of options to plan_of, which runs plan_job on it, and compares
 * fields of the resulting plan. Argument lists are compared whole, so their order counts as well
 * as their content.
 */
#include "cups/job_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace vls::cups {
namespace {

// One row: the options given and what the plan should hold. Its job_options leave out --literal,
// which the loop adds, so a row must not turn VlsCommands on.
struct Case {
    std::map<std::string, std::string> options;
    std::vector<std::string> job_options;
    std::vector<std::string> switches;
    std::size_t notes;
};

// A name missing from the map gives nullopt, which plan_job hands to the option's row as an empty
// value. Capturing the map by reference is enough, since the lookup is used only while plan_job
// runs.
JobPlan plan_of(const std::map<std::string, std::string>& options) {
    return plan_job([&](std::string_view name) -> std::optional<std::string> {
        auto it = options.find(std::string(name));
        if (it == options.end()) return std::nullopt;
        return it->second;
    });
}

// Only values the program has reach it; the others are left out with a note.
TEST(JobPlan, OptionsBecomeArgumentsInTableOrder) {
    // An absent quality still gives /Q, while the unknown "draft" gives a note and no switch. For
    // the shift, 18 points are 0.25 in and 2.5 mm are 0.0984 in, together 0.3484in; 200 points are
    // about 2.78 in, over the limit of 2.
    const Case cases[] = {
        {{}, {}, {"/Q"}, 0},
        {{{"VlsQuality", "Fast"}}, {}, {"/F"}, 0},
        {{{"VlsQuality", "letter"}, {"VlsDirect", "True"}, {"VlsMarginSkip", "yes"}},
         {},
         {"/L", "/D", "/O"},
         0},
        {{{"VlsQuality", "draft"}}, {}, {}, 1},
        {{{"VlsDirect", "false"}, {"VlsMarginSkip", "0"}}, {}, {"/Q"}, 0},
        {{{"lpi", "8"}, {"cpi", "17.0"}, {"VlsFont", "Font012"}},
         {"--font=12", "--cpi=17", "--lpi=8"},
         {"/Q"},
         0},
        {{{"VlsFont", "font0"}}, {"--font=0"}, {"/Q"}, 0},
        {{{"VlsCodePage", "CP852"}, {"cpi", "12"}}, {"--code-page=852", "--cpi=12"}, {"/Q"}, 0},
        {{{"VlsCodePage", "866"}}, {"--code-page=866"}, {"/Q"}, 0},
        {{{"VlsCodePage", "CP437"}}, {}, {"/Q"}, 0},
        {{{"VlsCodePage", "CP1252"}}, {}, {"/Q"}, 1},
        {{{"VlsCodePage", "cp85;2"}}, {}, {"/Q"}, 1},
        {{{"VlsFont", "Font1"}}, {}, {"/Q"}, 0},
        {{{"VlsFont", "Font32"}}, {}, {"/Q"}, 1},
        {{{"VlsFont", "5"}}, {}, {"/Q"}, 1},
        {{{"VlsFont", "Font123456789012345678901"}}, {}, {"/Q"}, 1},
        {{{"cpi", "13"}, {"lpi", "7"}}, {}, {"/Q"}, 2},
        {{{"cpi", ";reboot"}, {"lpi", "$(reboot)"}}, {}, {"/Q"}, 2},
        {{{"cpi", "12."}}, {"--cpi=12"}, {"/Q"}, 0},
        // The paper: page-ranges as --pages; page-top and page-bottom in
        // points as --margins; page-left and the queue's offsets as --shift.
        {{{"page-ranges", "1-2,5"}}, {"--pages=1-2,5"}, {"/Q"}, 0},
        {{{"page-ranges", "2-1"}}, {}, {"/Q"}, 1},
        {{{"page-ranges", "1;reboot"}}, {}, {"/Q"}, 1},
        {{{"page-top", "36"}, {"page-bottom", "72"}}, {"--margins=0.5000in,1.0000in"}, {"/Q"}, 0},
        {{{"page-top", "0"}, {"page-bottom", "0"}}, {}, {"/Q"}, 0},
        {{{"page-top", "-5"}}, {}, {"/Q"}, 1},
        {{{"page-left", "18"}, {"VlsOffsetX", "2.5mm"}, {"VlsOffsetY", "1mm"}},
         {"--shift=0.3484in,0.0394in"},
         {"/Q"},
         0},
        {{{"VlsOffsetX", "0mm"}, {"VlsOffsetY", "0mm"}}, {}, {"/Q"}, 0},
        {{{"page-left", "200"}}, {}, {"/Q"}, 1},
    };
    for (const Case& c : cases) {
        JobPlan plan = plan_of(c.options);
        std::string label;
        // All rows share one loop, so the options are joined into a label that tells which row
        // failed.
        for (const auto& [k, v] : c.options) label += k + "=" + v + " ";
        // Text is printed literally unless VlsCommands says otherwise.
        // (its row comes before the paper's)
        std::vector<std::string> want = c.job_options;
        // Finds the first paper argument, or end() when the row wants none.
        auto paper = std::find_if(want.begin(), want.end(), [](const std::string& o) {
            return o.rfind("--pages", 0) == 0 || o.rfind("--margins", 0) == 0 ||
                   o.rfind("--shift", 0) == 0;
        });
        // With --pages=1-2,5 wanted, --literal goes just before it; with only --cpi=12 it goes
        // last.
        want.insert(paper, "--literal");
        EXPECT_EQ(plan.job_options, want) << label;
        EXPECT_EQ(plan.switches, c.switches) << label;
        EXPECT_EQ(plan.notes.size(), c.notes) << label;
    }
}

// Text jobs print literally by default; VlsCommands=On (the job's or the
// queue's) reads their backslash and dot commands.
TEST(JobPlan, CommandsAreOffUnlessTurnedOn) {
    struct Commands {
        const char* value;  // nullptr: neither the job nor the queue says
        bool literal;
        std::size_t notes;
    } cases[] = {
        {nullptr, true, 0}, {"Off", true, 0},   {"false", true, 0}, {"On", false, 0},
        {"on", false, 0},   {"True", false, 0}, {"maybe", true, 1},
    };
    for (const Commands& c : cases) {
        std::map<std::string, std::string> options = {{"cpi", "12"}};
        // For nullptr the name stays out of the map, so the lookup finds nothing at all.
        if (c.value != nullptr) options["VlsCommands"] = c.value;
        JobPlan plan = plan_of(options);
        std::vector<std::string> want = {"--cpi=12"};
        // The cpi row comes earlier in the option table, so --literal follows --cpi=12.
        if (c.literal) want.emplace_back("--literal");
        EXPECT_EQ(plan.job_options, want) << (c.value ? c.value : "none");
        EXPECT_EQ(plan.notes.size(), c.notes) << (c.value ? c.value : "none");
    }
}

// The newline and the escape byte each become a question mark, while the digits stay. The size is
// asserted first because notes[0] must exist before it is read.
TEST(JobPlan, NotesQuoteValuesPrintably) {
    JobPlan plan = plan_of({{"cpi", "1\n3\x1b"}});
    ASSERT_EQ(plan.notes.size(), 1u);
    EXPECT_EQ(plan.notes[0], "cpi=1?3? ignored: the printer has 10, 12 and 17");
}

// Letter leaves gs_device at the default set in JobPlan; only Fast changes it. The offsets come
// out in points: 1 in is exactly 72, while 2.5 mm is about 7.087 and is compared with a small
// tolerance.
TEST(JobPlan, FastQualityIsTheFastDriverForDocuments) {
    EXPECT_EQ(plan_of({{"VlsQuality", "Fast"}}).gs_device, "eps9mid");
    EXPECT_EQ(plan_of({{"VlsQuality", "Letter"}}).gs_device, "eps9high");
    EXPECT_EQ(plan_of({{"PageSize", "Letter"}}).page_size, "Letter");
    EXPECT_EQ(plan_of({{"page-ranges", "3-"}}).page_ranges, "3-") << "the PDF path's page list";
    const JobPlan offsets = plan_of({{"VlsOffsetX", "2.5mm"}, {"VlsOffsetY", "1in"}});
    EXPECT_NEAR(offsets.offset_right, 2.5 / 25.4 * 72, 1e-9) << "the PDF path's page offset [pt]";
    EXPECT_EQ(offsets.offset_down, 72);
}

}  // namespace
}  // namespace vls::cups
