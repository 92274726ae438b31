// Form feeds of a document's stream placed on the form length: Ghostscript's
// 8-pin drivers end each page with a form feed, which the printer takes to
// its own form length (11 inches, or whatever its panel says; each page's
// ESC @ may set it back). Each form feed outside the commands is replaced by
// an exact feed (ESC J) to the next top of form of the job's page size,
// every top rounded from its exact place, so that pages of 12 inches or of
// 297 mm stay on their forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/paper_units.h"
#include "cups/escp_walk.h"

namespace vls::cups {

class FormFeeds {
  public:
    explicit FormFeeds(PaperLength length) : length_(length) {}

    // Appends the bytes of `in` to `out` as the printer is to get them.
    void feed(std::string_view in, std::string& out);
    std::int64_t position() const { return position_; }  // [1/216 in] from the first top

  private:
    PaperLength length_;
    std::int64_t position_ = 0;  // [1/216 in]
    std::int64_t spacing_ = 36;  // the line spacing set [1/216 in]
    EscpWalk walk_;
};

}  // namespace vls::cups
