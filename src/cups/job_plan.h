// What a print job's options make of the vls80 command line and of the
// Ghostscript run: one table row per PPD option or IPP attribute.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vls::cups {

struct JobPlan {
    std::vector<std::string> job_options;  // vls80's "--font=5", before "--"
    std::vector<std::string> switches;     // vls80's "/Q", after the file names
    std::string gs_device = "eps9high";    // Ghostscript's driver
    std::string page_size;                 // the PPD's PageSize choice, or empty
    std::string page_ranges;               // page-ranges, checked ("1-2,5"), or empty
    // The paper of a text job, in points ([pt]) as IPP gives them, or with
    // a unit ("2mm"); composed into --margins and --shift at the end.
    std::string page_top, page_bottom, page_left, offset_x, offset_y;
    double offset_right = 0, offset_down = 0;  // the queue's offsets [pt], for documents too
    std::vector<std::string> notes;            // INFO lines: values left out
};

// An option's value as the job gives it, else the queue's default, else
// nothing.
using OptionLookup = std::function<std::optional<std::string>(std::string_view name)>;

struct OptionRow {
    const char* name;  // the option, as the PPD or IPP names it
    // Adds what `value` means to the plan; `value` is empty when the job and
    // the queue have none.
    void (*apply)(std::string_view value, JobPlan& plan);
};

std::span<const OptionRow> option_table();

// Every row of the table applied in order, so the arguments come out in a
// fixed order whatever the order of the job's options.
JobPlan plan_job(const OptionLookup& lookup);

}  // namespace vls::cups
