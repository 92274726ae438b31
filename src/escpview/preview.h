// The virtual printer end to end: printer bytes in, page files out. Feed the
// bytes as they come; finish() prints the last page and writes the output.
// With several jobs, a pool of that many threads draws and compresses pages
// while the printer goes on reading: each page is drawn in bands of rows by
// every thread free for it (so that a run of few pages uses every job), then
// compressed, and the threads write the pages in order, so the output is the
// same byte for byte, and memory grows with the jobs, not with the pages.
// There is one page slot more than jobs: while `jobs` pages are in flight,
// the printer reads the next one instead of waiting for the oldest. The
// printer's page goes to its slot in exchange for the slot's cleared one,
// so that a page is handed over without copying its dots.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "escpview/output_guard.h"
#include "escpview/page_writer.h"
#include "escpview/printer.h"
#include "escpview/render.h"
#include "escpview/underlay.h"

namespace vls::escpview {

// Where vls80's own pages fit their sheets. Its pages are 66 lines of 1/6
// inch counted from the head's first position, and the dots of a line reach
// from about 14/216 to 38/216 inch below the line's position (3/216 to
// 41/216 in the tallest shipped font): the last line's descenders would
// cross the end of a sheet that began at the first position. With the
// sheet's top 6/216 inch lower, each page lies on one sheet.
inline constexpr int kProgramPagesTop = 6;  // [1/216 in]

// The most pixels a page image may have: a letter page at the highest
// resolution (10,200 x 13,200) with room to spare; a 22-inch form fits up
// to about 800 dpi. A grey page costs a byte a pixel, a colour page three.
inline constexpr long kMaxPagePixels = 160'000'000;

struct PreviewOptions {
    PrinterOptions printer;
    RenderOptions render;
    int jobs = 1;  // pages drawn and compressed at the same time, 1 to kMaxJobs
    long max_page_pixels = kMaxPagePixels;
    PdfImages pdf_images = PdfImages::ink;  // how PDF outputs show grey pages
    // The code page of the characters in the text layer.
    const vls::CodePage* code_page = &vls::kCp437;
    const Underlay* underlay = nullptr;  // a scan drawn under every page, when given
};

inline constexpr int kMaxJobs = 64;

class Preview : private PageSink {
  public:
    // nullptr with `error` set when `path` has no .pdf or .png ending or
    // cannot be created. Files are opened through `guard` (when given), which
    // refuses any that is a file it protects.
    static std::unique_ptr<Preview> open(const std::string& path, const PreviewOptions& options,
                                         std::string* error, OutputGuard* guard = nullptr);
    // Every page into each of `paths` (a PDF and PNG pages, say): the page
    // is drawn once and encoded for each.
    static std::unique_ptr<Preview> open(const std::vector<std::string>& paths,
                                         const PreviewOptions& options, std::string* error,
                                         OutputGuard* guard = nullptr);
    ~Preview() override;

    void feed(const std::uint8_t* data, std::size_t n) {
        if (!stopped_.load(std::memory_order_relaxed)) printer_.feed(data, n);
    }
    // Text for the page's text layer, placed after the bytes fed so far (see
    // VirtualPrinter::mark_text).
    void mark_text(const TextMark& mark, int dy) { printer_.mark_text(mark, dy); }
    // Ends the input and completes the output. An input that prints nothing
    // gives one blank page, so that there is always a file to look at.
    // False with `error` set when a page is too large, there are more pages
    // than allowed, or writing failed. The files appear under their names
    // only when they are complete: after a failure there are none, but
    // for more pages than allowed, which leaves the pages allowed.
    bool finish(std::string* error);

    const Diagnostics& diagnostics() const { return printer_.diagnostics(); }
    int pages() const { return pages_; }
    const std::vector<std::string>& files() const { return files_; }  // of all outputs
    // finish() failed because an output could not be written, not for the
    // input's sake.
    bool output_failed() const { return output_failed_; }

  private:
    // A page being drawn and compressed.
    struct Slot {
        DotPage dots{1, 1};
        int length = 0;
        PageImage image;
        std::vector<TextMark> text;
        std::vector<EncodedPage> encoded;  // one for each writer
        // Under mutex_:
        int bands_left = 0;    // bands of rows not yet drawn
        int encodes_left = 0;  // writers not yet encoded for, and the clearing
        bool ready = false;    // encoded for every writer
    };
    // A band of rows to draw, the page to encode for a writer (kEncode) or
    // its dots to clear for the next page (kClear).
    struct Task {
        Slot* slot;
        int band;
        int writer;
    };

    Preview(std::vector<std::unique_ptr<PageWriter>> writers,
            std::unique_ptr<OutputGuard> own_guard, OutputGuard* guard,
            const PreviewOptions& options);
    void page(const DotPage& dots, int number, int length) override;
    bool take(DotPage& dots, int number, int length) override;
    bool hand_over(const DotPage& dots, DotPage* own, int length);
    void keep_text(const DotPage& dots, int length, Slot& slot) const;
    void encode(Slot& slot, std::size_t writer) const;
    void put(Slot& slot);
    void work();
    void run(const Task& task);
    void write_ready(std::unique_lock<std::mutex>& lock);
    void stop_jobs();
    void rethrow_failure();

    PreviewOptions options_;
    std::unique_ptr<OutputGuard> own_guard_;
    OutputGuard* guard_;  // own_guard_, or the caller's
    std::vector<std::unique_ptr<PageWriter>> writers_;
    VirtualPrinter printer_;
    std::vector<Slot> slots_;
    int pages_ = 0;
    std::string error_;                 // a page too large (the printer's thread only)
    std::atomic<bool> stopped_{false};  // no more pages are wanted
    std::vector<std::string> files_;
    bool output_failed_ = false;

    std::mutex mutex_;
    std::condition_variable work_;      // a task is queued, or the jobs end
    std::condition_variable progress_;  // a page was written
    std::deque<Task> tasks_;
    std::vector<Slot*> free_;      // slots not in flight, the one written last at the back
    std::deque<Slot*> in_flight_;  // pages handed to the jobs and not yet written, oldest first
    bool writing_ = false;         // a job is writing pages
    bool stop_ = false;            // the jobs end
    std::string write_error_;
    std::exception_ptr failure_;  // thrown by a job
    std::vector<std::thread> jobs_;
};

}  // namespace vls::escpview
