// The virtual printer end to end: printer bytes in, page files out. Feed the
// bytes as they come; finish() prints the last page and writes the output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vprinter/page_writer.h"
#include "vprinter/printer.h"
#include "vprinter/render.h"

namespace vls::printer {

struct PreviewOptions {
    PrinterOptions printer;
    RenderOptions render;
};

class Preview : private PageSink {
  public:
    // nullptr with `error` set when `path` has no .pdf or .png ending or
    // cannot be created.
    static std::unique_ptr<Preview> open(const std::string& path, const PreviewOptions& options,
                                         std::string* error);

    void feed(const std::uint8_t* data, std::size_t n) { printer_.feed(data, n); }
    // Text for the page's text layer, placed after the bytes fed so far (see
    // VirtualPrinter::mark_text).
    void mark_text(const TextMark& mark, int dy) { printer_.mark_text(mark, dy); }
    // Ends the input and completes the output. An input that prints nothing
    // gives one blank page, so that there is always a file to look at.
    bool finish(std::string* error);

    const Diagnostics& diagnostics() const { return printer_.diagnostics(); }
    int pages() const { return pages_; }
    const std::vector<std::string>& files() const { return files_; }

  private:
    Preview(std::unique_ptr<PageWriter> writer, const PreviewOptions& options);
    void page(const DotPage& dots, int number, int length) override;

    PreviewOptions options_;
    std::unique_ptr<PageWriter> writer_;
    VirtualPrinter printer_;
    int pages_ = 0;
    std::string error_;
    std::vector<std::string> files_;
};

}  // namespace vls::printer
