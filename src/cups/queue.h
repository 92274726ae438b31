// What the filter reads of CUPS: the job's options, the queue's PPD and the
// scheduler's record of the job.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vls::cups {

// The job's options (argv[5]), as CUPS parses them; quotes around a whole
// "name=value" are dropped too.
class JobOptions {
  public:
    explicit JobOptions(const char* text);
    std::optional<std::string> get(std::string_view name) const;

  private:
    std::vector<std::pair<std::string, std::string>> options_;
};

struct PageGeometry {
    double width = 612;  // points
    double height = 792;
    double left = 18;  // the imageable area's left edge
};

// The queue's PPD: the defaults of its options and its page sizes.
class QueuePpd {
  public:
    QueuePpd() = default;
    QueuePpd(const QueuePpd&) = delete;
    QueuePpd& operator=(const QueuePpd&) = delete;
    ~QueuePpd();

    // False when there is no such PPD or CUPS cannot read it.
    bool open(const char* path);
    // The default choice of an option, as the queue is set up.
    std::optional<std::string> default_choice(std::string_view option) const;
    // The size named `name` (any case); nothing when the PPD has no such size.
    std::optional<PageGeometry> page_size(const std::string& name) const;
    // The value of "*Name: "value"", e.g. *VlsMemoryLimit; with `key`, of
    // "*Name key: "value"" (*VlsFormLength A4).
    std::optional<std::string> attribute(const char* name, const char* key = nullptr) const;

  private:
    void* ppd_ = nullptr;  // ppd_file_t
};

// The charset of a job's document format ("text/plain;charset=utf-16"),
// else "".
std::string charset_of_format(std::string_view format);

// The charset the client gave for job `job_id`, asked of the scheduler on
// IPP_PORT (CUPS hands filters only the format's type); "" without an answer.
std::string charset_from_scheduler(const std::string& job_id);

// A charset the program gets as --encoding: `name` when the system's
// converter knows it (tested by opening a converter), else "auto" with a
// note saying why.
std::string usable_charset(const std::string& name, std::string* note);

}  // namespace vls::cups
