#include "cups/job_plan.h"

#include <array>
#include <cctype>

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

const std::array kOptions = {
    OptionRow{"VlsQuality", quality},
    OptionRow{"VlsDirect", direct},
    OptionRow{"VlsMarginSkip", margin_skip},
    OptionRow{"VlsFont", font},
    OptionRow{"cpi", cpi},
    OptionRow{"lpi", lpi},
    OptionRow{"VlsCommands", commands},
    OptionRow{"PageSize", page_size},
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
    return plan;
}

}  // namespace vls::cups
