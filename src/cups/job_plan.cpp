#include "cups/job_plan.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "base/code_page.h"
#include "base/paper_units.h"

namespace vls::cups {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool is_true(std::string_view value) {
    std::string v = lower(value);
    return v == "true" || v == "yes" || v == "on" || v == "1";
}

// "12", "12.0" and "12." are 12; anything else stays as it is.
std::string whole_number(std::string_view value) {
    std::string v = lower(value);
    std::size_t dot = v.find('.');
    if (dot != std::string::npos && v.find_first_not_of('0', dot + 1) == std::string::npos)
        v.resize(dot);
    return v;
}

// A value quoted back in a message: printable ASCII only, and short.
std::string shown(std::string_view value) {
    std::string out;
    for (char c : value.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out;
}

void quality(std::string_view value, JobPlan& plan) {
    std::string v = lower(value);
    if (v == "fast") {
        plan.switches.emplace_back("/F");
        plan.gs_device = "eps9mid";
    } else if (v == "letter") {
        plan.switches.emplace_back("/L");
    } else if (v == "quality" || v.empty()) {
        plan.switches.emplace_back("/Q");
    } else {
        plan.notes.emplace_back("unknown print quality ignored");
    }
}

void direct(std::string_view value, JobPlan& plan) {
    if (is_true(value)) plan.switches.emplace_back("/D");
}

void margin_skip(std::string_view value, JobPlan& plan) {
    if (is_true(value)) plan.switches.emplace_back("/O");
}

// "Font5", "font05": FONT0 ... FONT31; FONT1 is the program's default.
void font(std::string_view value, JobPlan& plan) {
    if (value.empty()) return;
    std::string v = lower(value);
    std::size_t digits = v.rfind("font", 0) == 0 ? 4 : std::string::npos;
    int n = -1;
    if (digits != std::string::npos) {
        std::string_view d = std::string_view(v).substr(digits);
        while (d.size() > 1 && d.front() == '0') d.remove_prefix(1);
        if (!d.empty() && d.size() <= 2 &&
            d.find_first_not_of("0123456789") == std::string_view::npos)
            n = std::stoi(std::string(d));
    }
    if (n < 0 || n > 31) {
        plan.notes.emplace_back("unknown starting font ignored");
    } else if (n != 1) {
        plan.job_options.push_back("--font=" + std::to_string(n));
    }
}

// "CP852", "852": the code page the text prints in (its font set); code
// page 437 is the program's default.
void code_page(std::string_view value, JobPlan& plan) {
    std::string v = lower(value);
    if (v.rfind("cp", 0) == 0) v.erase(0, 2);
    if (v.empty() || v == "437") return;
    const CodePage* page = v.size() == 3 && v.find_first_not_of("0123456789") == std::string::npos
                               ? find_code_page(std::stoi(v))
                               : nullptr;
    if (page == nullptr)
        plan.notes.push_back("VlsCodePage=" + shown(value) + " ignored: the program has " +
                             kCodePageList);
    else
        plan.job_options.push_back("--code-page=" + std::to_string(page->number));
}

void cpi(std::string_view value, JobPlan& plan) {
    std::string v = whole_number(value);
    if (v == "10" || v == "12" || v == "17") {
        plan.job_options.push_back("--cpi=" + v);
    } else if (!v.empty()) {
        plan.notes.push_back("cpi=" + shown(v) + " ignored: the printer has 10, 12 and 17");
    }
}

void lpi(std::string_view value, JobPlan& plan) {
    std::string v = whole_number(value);
    if (v == "6" || v == "8") {
        plan.job_options.push_back("--lpi=" + v);
    } else if (!v.empty()) {
        plan.notes.push_back("lpi=" + shown(v) + " ignored: the printer has 6 and 8");
    }
}

// Backslash and dot commands: a queue prints the texts of every program on
// the machine (logs, listings, exported reports), which were not written
// for them, so a text is printed literally unless the job or the queue
// turns them on.
void commands(std::string_view value, JobPlan& plan) {
    std::string v = lower(value);
    if (is_true(v)) return;
    if (!v.empty() && v != "off" && v != "false" && v != "no" && v != "0")
        plan.notes.push_back("VlsCommands=" + shown(value) + " taken as Off: it is On or Off");
    plan.job_options.emplace_back("--literal");
}

void page_size(std::string_view value, JobPlan& plan) {
    plan.page_size = value;
}

// "1-4,7,9-": the forms of a text job, and the pages of a document.
void page_ranges(std::string_view value, JobPlan& plan) {
    if (value.empty()) return;
    PageList list;
    if (!parse_page_list(value, list)) {
        plan.notes.push_back("page-ranges=" + shown(value) + " ignored: not a list of pages");
        return;
    }
    plan.page_ranges = value;
    plan.job_options.push_back("--pages=" + std::string(value));
}

// A length: a whole number of points as IPP gives page-top and its kind
// ("36"), or a length with a unit as the PPD's offsets are ("2.5mm").
PaperLength length_of(const std::string& v, bool* ok) {
    PaperLength n{};
    *ok = v.empty() || parse_length(v, {0}, inches(22), n) ||
          parse_length(v + "pt", {0}, inches(22), n);
    return *ok ? n : PaperLength{};
}

template <std::string JobPlan::*field>
void length(std::string_view value, JobPlan& plan) {
    plan.*field = value;
}

// The lengths as vls80 takes them: in inches, to four decimals.
std::string inches_text(PaperLength n) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4fin",
                  static_cast<double>(n.fine) / static_cast<double>(kFinePerInch));
    return text;
}

// page-top and page-bottom keep the text job's margins; page-left and the
// queue's offsets move everything printed.
void compose_paper(JobPlan& plan) {
    bool ok_top = true, ok_bottom = true, ok_left = true, ok_x = true, ok_y = true;
    const PaperLength top = length_of(plan.page_top, &ok_top),
                      bottom = length_of(plan.page_bottom, &ok_bottom),
                      left = length_of(plan.page_left, &ok_left),
                      x = length_of(plan.offset_x, &ok_x), y = length_of(plan.offset_y, &ok_y);
    if (!ok_top || !ok_bottom)
        plan.notes.emplace_back("page-top or page-bottom ignored: not a length");
    if (!ok_left || !ok_x || !ok_y)
        plan.notes.emplace_back("page-left or offset ignored: not a length");
    if (ok_top && ok_bottom && (top.fine != 0 || bottom.fine != 0))
        plan.job_options.push_back("--margins=" + inches_text(top) + "," + inches_text(bottom));
    if (ok_x && ok_y) {
        plan.offset_right = static_cast<double>(x.fine) / static_cast<double>(kFinePerPoint);
        plan.offset_down = static_cast<double>(y.fine) / static_cast<double>(kFinePerPoint);
    }
    const PaperLength across{left.fine + x.fine};
    if (ok_left && ok_x && ok_y && (across.fine != 0 || y.fine != 0)) {
        if (across.fine > inches(2).fine || y.fine > inches(2).fine)
            plan.notes.emplace_back("shift ignored: more than 2 inches");
        else
            plan.job_options.push_back("--shift=" + inches_text(across) + "," + inches_text(y));
    }
}

const std::array kOptions = {
    OptionRow{"VlsQuality", quality},
    OptionRow{"VlsDirect", direct},
    OptionRow{"VlsMarginSkip", margin_skip},
    OptionRow{"VlsFont", font},
    OptionRow{"VlsCodePage", code_page},
    OptionRow{"cpi", cpi},
    OptionRow{"lpi", lpi},
    OptionRow{"VlsCommands", commands},
    OptionRow{"PageSize", page_size},
    OptionRow{"page-ranges", page_ranges},
    OptionRow{"page-top", length<&JobPlan::page_top>},
    OptionRow{"page-bottom", length<&JobPlan::page_bottom>},
    OptionRow{"page-left", length<&JobPlan::page_left>},
    OptionRow{"VlsOffsetX", length<&JobPlan::offset_x>},
    OptionRow{"VlsOffsetY", length<&JobPlan::offset_y>},
};

}  // namespace

std::span<const OptionRow> option_table() {
    return kOptions;
}

JobPlan plan_job(const OptionLookup& lookup) {
    JobPlan plan;
    for (const OptionRow& row : option_table()) {
        std::optional<std::string> value = lookup(row.name);
        row.apply(value ? *value : std::string_view(), plan);
    }
    compose_paper(plan);
    return plan;
}

}  // namespace vls::cups
