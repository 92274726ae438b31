#include "vprinter/preview.h"

#include <utility>

namespace vls::printer {

std::unique_ptr<Preview> Preview::open(const std::string& path, const PreviewOptions& options,
                                       std::string* error) {
    auto writer = make_page_writer(path, error);
    if (!writer) return nullptr;
    return std::unique_ptr<Preview>(new Preview(std::move(writer), options));
}

Preview::Preview(std::unique_ptr<PageWriter> writer, const PreviewOptions& options)
    : options_(options), writer_(std::move(writer)), printer_(*this, options.printer) {}

void Preview::page(const DotPage& dots, int, int length) {
    ++pages_;
    if (!error_.empty()) return;  // the first failure is the one reported
    PageImage image = render_page(dots, length, options_.printer.paper.width, options_.render);
    const double dpi_x = options_.render.dot_grid ? 240 : options_.render.dpi;
    const double dpi_y = options_.render.dot_grid ? 216 : options_.render.dpi;
    writer_->write(std::move(image), dpi_x, dpi_y, dots.text(), &error_);
}

bool Preview::finish(std::string* error) {
    printer_.finish();
    if (pages_ == 0) page(DotPage(1, 1), 1, options_.printer.paper.form_length);
    std::string close_error;
    const bool closed = writer_->close(&files_, &close_error);
    if (!error_.empty()) {
        *error = error_;
        return false;
    }
    if (!closed) *error = close_error;
    return closed;
}

}  // namespace vls::printer
