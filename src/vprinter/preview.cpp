/*
 * Takes finished pages from the printer, draws and encodes them, and gives the results to one
 * writer for each output. Pages pass through a ring of slots: page() takes the next slot, draw()
 * fills it, on another thread when several jobs are allowed, and put() waits for it and writes it,
 * so pages are written in order however the drawing overlaps. error_ holds the first failure and
 * stops further writing. finish() comes last: it ends the printing, drains the ring and closes the
 * writers.
 */
#include "vprinter/preview.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vls::printer {

std::unique_ptr<Preview> Preview::open(const std::string& path, const PreviewOptions& options,
                                       std::string* error, OutputGuard* guard) {
    return open(std::vector<std::string>{path}, options, error, guard);
}

std::unique_ptr<Preview> Preview::open(const std::vector<std::string>& paths,
                                       const PreviewOptions& options, std::string* error,
                                       OutputGuard* guard) {
    std::unique_ptr<OutputGuard> own;
    // One guard serves all paths. If the caller gives none, the one made here goes to the Preview,
    // so it lives on after this call.
    if (!guard) guard = (own = std::make_unique<OutputGuard>()).get();
    // Every name is checked before any file is made.
    for (const std::string& path : paths)
        if (!is_png_path(path) && !make_page_writer_accepts(path)) {
            *error = "the output must end in .pdf or .png: " + path;
            return nullptr;
        }
    std::vector<std::unique_ptr<PageWriter>> writers;
    for (const std::string& path : paths) {
        writers.push_back(make_page_writer(path, *guard, error));
        if (!writers.back()) return nullptr;
    }
    return std::unique_ptr<Preview>(new Preview(std::move(writers), std::move(own), options));
}

// With several jobs there is one slot more than jobs: 4 jobs make 5 slots, so a fifth page can
// wait, ready to start when a drawing ends. One job makes a single slot, and pages are drawn on
// the calling thread.
Preview::Preview(std::vector<std::unique_ptr<PageWriter>> writers,
                 std::unique_ptr<OutputGuard> own_guard, const PreviewOptions& options)
    : options_(options),
      own_guard_(std::move(own_guard)),
      writers_(std::move(writers)),
      printer_(*this, options.printer),
      slots_(std::size_t(options.jobs > 1 ? std::min(options.jobs, kMaxJobs) + 1 : 1)),
      drawing_(std::clamp(options.jobs, 1, kMaxJobs)) {
    for (Slot& s : slots_) s.encoded.resize(writers_.size());
}

// wait() is used and not get(), which would throw a job's exception out of the destructor.
Preview::~Preview() {
    // Pages still being drawn refer to the slots.
    for (Slot& s : slots_)
        if (s.done.valid()) s.done.wait();
}

// Several calls may run at once, each on its own slot, so everything it changes must belong to
// that slot.
void Preview::draw(const DotPage& dots, int length, Slot& slot) const {
    render_page(dots, length, options_.printer.paper.width, options_.render, &slot.image);
    const double dpi_x = options_.render.dot_grid ? 240 : options_.render.dpi;
    const double dpi_y = options_.render.dot_grid ? 216 : options_.render.dpi;
    // The characters of this page; those below its end go on with the next.
    slot.text.clear();
    // A character belongs to the page that holds its middle. With a length of 2376 and a height of
    // 24, one at y 2363 stays (2375) and one at 2364 does not (2376).
    for (const TextMark& t : dots.text())
        if (t.y + t.height / 2 < length) slot.text.push_back(t);
    for (std::size_t w = 0; w < writers_.size(); ++w)
        writers_[w]->encode(slot.image, dpi_x, dpi_y, slot.text, &slot.encoded[w]);
}

void Preview::put(Slot& slot) {
    if (slot.done.valid()) slot.done.get();  // an exception of the job goes on from here
    // Counted even if an earlier error keeps the page from being written, as drain() runs until
    // this count catches up.
    ++put_;
    for (std::size_t w = 0; w < writers_.size() && error_.empty(); ++w)
        writers_[w]->put(slot.encoded[w], &error_);
}

void Preview::page(const DotPage& dots, int, int length) {
    ++pages_;
    if (!error_.empty()) return;  // the first failure is the one reported
    // The size is worked out before drawing, so an oversized page never gets an image buffer.
    const long pixels = page_pixels(length, options_.printer.paper.width, options_.render);
    if (pixels > options_.max_page_pixels) {
        const RenderOptions& r = options_.render;
        char why[200];
        std::snprintf(why, sizeof why,
                      "page %d would be %ld pixels (%.2f by %.2f inches at %d dpi), more than the "
                      "%ld a page may have",
                      pages_, pixels, options_.printer.paper.width / double(kXPerInch),
                      length / double(kYPerInch), r.dot_grid ? 240 : r.dpi,
                      options_.max_page_pixels);
        error_ = why;
        return;
    }
    // With 5 slots, page index 7 takes slot 2, last used by index 2. That is the oldest page not
    // yet written, so writing it before reuse keeps the order.
    Slot& slot = slots_[std::size_t(next_slot_ % long(slots_.size()))];
    ++next_slot_;
    if (slots_.size() == 1) {
        draw(dots, length, slot);
        put(slot);
        return;
    }
    if (slot.done.valid()) put(slot);  // the oldest page in flight
    // The slot then has no job, but drain() can still pass over it: put() finds nothing to wait
    // for and writes nothing.
    if (!error_.empty()) return;
    slot.dots = dots;  // the printer goes on with its own page
    slot.length = length;
    // The job keeps a reference to the slot, so slots_ must not be resized while jobs run.
    slot.done = std::async(std::launch::async, [this, &slot] {
        // Holds the number of pages drawn at once to the job limit; Release gives the place back
        // even if draw() throws.
        drawing_.acquire();
        struct Release {
            std::counting_semaphore<kMaxJobs>& s;
            ~Release() { s.release(); }
        } release{drawing_};
        draw(slot.dots, slot.length, slot);
    });
}

void Preview::drain() {
    for (; put_ < next_slot_;) put(slots_[std::size_t(put_ % long(slots_.size()))]);
}

bool Preview::finish(std::string* error) {
    printer_.finish();
    // A stream that printed nothing still gives one blank page of the default form length.
    if (pages_ == 0) page(DotPage(1, 1), 1, options_.printer.paper.form_length);
    drain();
    // Checked after drain(), because put() writes nothing once error_ is set and the last pages
    // would be lost.
    if (error_.empty() && printer_.paper().over_limit())
        error_ = "the stream has more than " + std::to_string(options_.printer.max_pages) +
                 " pages; the first " + std::to_string(options_.printer.max_pages) +
                 " were written";
    std::string close_error;
    bool closed = true;
    for (auto& writer : writers_) {
        std::vector<std::string> files;
        std::string why;
        // close() stands first in the condition so that it runs for every writer, even after one
        // has failed; only the first reason is kept.
        if (!writer->close(&files, &why) && closed) closed = false, close_error = why;
        files_.insert(files_.end(), files.begin(), files.end());
    }
    if (!error_.empty()) {
        *error = error_;
        return false;
    }
    if (!closed) *error = close_error;
    return closed;
}

}  // namespace vls::printer
