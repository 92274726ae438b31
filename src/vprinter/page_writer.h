// Writes page images: one multi-page PDF (through cairo), or one PNG a page
// (OUT.png for a single page, OUT-1.png, OUT-2.png ... for several).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vprinter/dot_page.h"
#include "vprinter/render.h"

namespace vls::printer {

class PageWriter {
  public:
    virtual ~PageWriter() = default;
    // Pages come in order; `dpi` gives their size on paper. `text` lists the
    // characters printed from the built-in set (a PDF makes them searchable).
    // The image is handed over: a writer may keep it without a copy.
    virtual bool write(PageImage image, double dpi_x, double dpi_y,
                       const std::vector<TextMark>& text, std::string* error) = 0;
    // Completes the output and lists the files written; false with `error`
    // set when writing failed.
    virtual bool close(std::vector<std::string>* files, std::string* error) = 0;
};

// A writer for `path`, chosen by its ending (".pdf" or ".png", any case);
// nullptr with `error` set for another ending or a file that cannot be made.
std::unique_ptr<PageWriter> make_page_writer(const std::string& path, std::string* error);

}  // namespace vls::printer
