#include "escpview/preview.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vls::escpview {

std::unique_ptr<Preview> Preview::open(const std::string& path, const PreviewOptions& options,
                                       std::string* error, OutputGuard* guard) {
    return open(std::vector<std::string>{path}, options, error, guard);
}

std::unique_ptr<Preview> Preview::open(const std::vector<std::string>& paths,
                                       const PreviewOptions& options, std::string* error,
                                       OutputGuard* guard) {
    std::unique_ptr<OutputGuard> own;
    if (!guard) guard = (own = std::make_unique<OutputGuard>(OutputGuard::Writes::whole)).get();
    // Every name is checked before any file is made.
    for (const std::string& path : paths)
        if (!is_png_path(path) && !make_page_writer_accepts(path)) {
            *error = "the output must end in .pdf or .png: " + path;
            return nullptr;
        }
    std::vector<std::unique_ptr<PageWriter>> writers;
    for (const std::string& path : paths) {
        writers.push_back(
            make_page_writer(path, *guard, error, options.pdf_images, *options.code_page));
        if (!writers.back()) return nullptr;
    }
    return std::unique_ptr<Preview>(
        new Preview(std::move(writers), std::move(own), guard, options));
}

namespace {

// Rows a band of a page: at 360 dpi a letter page is eight bands.
constexpr int kBandRows = 512;
constexpr int kEncode = -1, kClear = -2;  // Task::band of the other tasks

}  // namespace

Preview::Preview(std::vector<std::unique_ptr<PageWriter>> writers,
                 std::unique_ptr<OutputGuard> own_guard, OutputGuard* guard,
                 const PreviewOptions& options)
    : options_(options),
      own_guard_(std::move(own_guard)),
      guard_(guard),
      writers_(std::move(writers)),
      printer_(*this, options.printer),
      slots_(std::size_t(options.jobs > 1 ? std::min(options.jobs, kMaxJobs) + 1 : 1)) {
    for (Slot& s : slots_) s.encoded.resize(writers_.size());
    if (slots_.size() == 1) return;
    for (std::size_t i = slots_.size(); i-- > 0;) free_.push_back(&slots_[i]);
    try {
        for (int i = 0; i < std::min(options.jobs, kMaxJobs); ++i)
            jobs_.emplace_back([this] { work(); });
    } catch (...) {
        stop_jobs();
        throw;
    }
}

Preview::~Preview() {
    stop_jobs();
}

void Preview::stop_jobs() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : jobs_) t.join();
    jobs_.clear();
}

void Preview::keep_text(const DotPage& dots, int length, Slot& slot) const {
    // The characters of this page; those below its end go on with the next.
    slot.text.clear();
    for (const TextMark& t : dots.text())
        if (t.y + t.height / 2 < length) slot.text.push_back(t);
}

void Preview::encode(Slot& slot, std::size_t writer) const {
    const double dpi_x = options_.render.dot_grid ? 240 : options_.render.dpi;
    const double dpi_y = options_.render.dot_grid ? 216 : options_.render.dpi;
    writers_[writer]->encode(slot.image, dpi_x, dpi_y, slot.text, &slot.encoded[writer]);
}

// Writes an encoded page to every output: on the printer's thread with one
// job, else on the one job writing (writing_).
void Preview::put(Slot& slot) {
    std::string why;
    for (std::size_t w = 0; w < writers_.size(); ++w)
        if (!writers_[w]->put(slot.encoded[w], &why)) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (write_error_.empty()) write_error_ = why;
            stopped_ = true;
            return;
        }
}

void Preview::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
        if (stop_) return;
        const Task task = tasks_.front();
        tasks_.pop_front();
        lock.unlock();
        run(task);
        lock.lock();
        Slot& slot = *task.slot;
        if (task.band >= 0) {
            if (--slot.bands_left > 0) continue;
            // Drawn: the page is compressed before any newer page is drawn,
            // so that the oldest slot comes free first.
            tasks_.push_front({&slot, kClear, 0});
            for (std::size_t w = writers_.size(); w-- > 0;)
                tasks_.push_front({&slot, kEncode, int(w)});
            work_.notify_all();
            continue;
        }
        if (--slot.encodes_left > 0) continue;
        slot.ready = true;
        write_ready(lock);
    }
}

void Preview::run(const Task& task) {
    Slot& slot = *task.slot;
    try {
        if (task.band >= 0) {
            render_rows(slot.dots, slot.length, options_.render, &slot.image, task.band * kBandRows,
                        (task.band + 1) * kBandRows);
            if (options_.underlay != nullptr && !options_.render.dot_grid)
                options_.underlay->draw_under(&slot.image, task.band * kBandRows,
                                              (task.band + 1) * kBandRows, options_.render.dpi);
        } else if (task.band == kEncode)
            encode(slot, std::size_t(task.writer));
        else
            slot.dots.clear();  // the page the printer takes in exchange for its next
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        stopped_ = true;
    }
}

// Writes the pages encoded, oldest first, while the next in order is ready;
// one job at a time does it, the others go on drawing.
void Preview::write_ready(std::unique_lock<std::mutex>& lock) {
    if (writing_) return;  // that job writes this page too when it comes to it
    writing_ = true;
    while (!in_flight_.empty() && !stop_) {
        Slot& slot = *in_flight_.front();
        if (!slot.ready) break;
        const bool skip = failure_ || !write_error_.empty();
        lock.unlock();
        if (!skip) put(slot);
        lock.lock();
        slot.ready = false;
        in_flight_.pop_front();
        free_.push_back(&slot);
        progress_.notify_all();
    }
    writing_ = false;
}

void Preview::rethrow_failure() {
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failure = failure_;
    }
    if (failure) std::rethrow_exception(failure);
}

void Preview::page(const DotPage& dots, int, int length) {
    hand_over(dots, nullptr, length);
}

bool Preview::take(DotPage& dots, int, int length) {
    return hand_over(dots, &dots, length);
}

// Draws, encodes and writes a page, or hands it to the jobs; `own` is the
// printer's page, which a slot then takes in exchange for its clear one.
bool Preview::hand_over(const DotPage& dots, DotPage* own, int length) {
    ++pages_;
    if (stopped_) return false;  // the first failure is the one reported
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
        stopped_ = true;
        return false;
    }
    if (slots_.size() == 1) {
        Slot& slot = slots_[0];
        render_page(dots, length, options_.printer.paper.width, options_.render, &slot.image);
        keep_text(dots, length, slot);
        for (std::size_t w = 0; w < writers_.size(); ++w) encode(slot, w);
        put(slot);
        return false;
    }
    Slot* free = nullptr;
    {
        // The slot written last, whose memory is the most likely at hand;
        // when every slot is in flight, the first one written.
        std::unique_lock<std::mutex> lock(mutex_);
        progress_.wait(lock, [&] { return !free_.empty() || failure_; });
        if (!failure_) free = free_.back(), free_.pop_back();
    }
    rethrow_failure();
    Slot& slot = *free;
    if (stopped_) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(&slot);
        return false;
    }
    // The printer goes on with the slot's clear page (a new one the first
    // time), or with its own.
    if (own) {
        if (own->width() != slot.dots.width() || own->height() != slot.dots.height())
            slot.dots = DotPage(own->width(), own->height());
        slot.dots.swap(*own);
        own->take_rest(slot.dots, length);
    } else {
        slot.dots = dots;
    }
    slot.length = length;
    start_page_image(slot.dots, length, options_.printer.paper.width, options_.render, &slot.image);
    keep_text(slot.dots, length, slot);
    const int bands = std::max(1, (slot.image.height + kBandRows - 1) / kBandRows);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slot.bands_left = bands;
        slot.encodes_left = int(writers_.size()) + 1;
        slot.ready = false;
        in_flight_.push_back(&slot);
        for (int b = 0; b < bands; ++b) tasks_.push_back({&slot, b, 0});
    }
    work_.notify_all();
    return own != nullptr;
}

bool Preview::finish(std::string* error) {
    printer_.finish();
    if (pages_ == 0) page(DotPage(1, 1), 1, options_.printer.paper.form_length);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        progress_.wait(lock, [this] { return in_flight_.empty() || failure_; });
    }
    rethrow_failure();
    std::string first_error;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        first_error = !write_error_.empty() ? write_error_ : error_;
        output_failed_ = !write_error_.empty();
    }
    // More pages than allowed leaves the pages allowed, complete.
    const bool over_limit = first_error.empty() && printer_.paper().over_limit();
    if (over_limit)
        first_error = "the stream has more than " + std::to_string(options_.printer.max_pages) +
                      " pages; the first " + std::to_string(options_.printer.max_pages) +
                      " were written";
    std::string close_error;
    bool closed = true;
    for (auto& writer : writers_) {
        std::vector<std::string> files;
        std::string why;
        if (!writer->close(&files, &why) && closed) closed = false, close_error = why;
        files_.insert(files_.end(), files.begin(), files.end());
    }
    if (!closed && first_error.empty()) first_error = close_error, output_failed_ = true;
    if (first_error.empty() || (over_limit && closed)) {
        std::string why;
        if (!guard_->commit(&why)) {
            files_.clear();
            output_failed_ = true;
            *error = why;
            return false;
        }
    } else {
        guard_->discard();
        files_.clear();
    }
    if (!first_error.empty()) *error = first_error;
    return first_error.empty();
}

}  // namespace vls::escpview
