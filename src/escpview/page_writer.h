// Writes page images: one multi-page PDF, or one PNG a page (OUT.png for a
// single page, OUT-1.png, OUT-2.png ... for several).
//
// A page goes through in two steps so that pages can be encoded side by
// side: encode() compresses one page and touches nothing shared, on any
// thread; put() then writes the encoded pages to the file in page order.
//
// The PDF holds, for each page, its picture and an invisible text layer.
// A black-and-white page is drawn by the glyphs of Type 3 fonts that the
// pages share, one for each shape the page repeats (symbols.h), with what
// is too large to repeat as an image mask of the rows holding it; a page
// where that would come out larger is one Flate-compressed 1-bit image, as
// is an 8-bit grey page (PdfImages::grey) and an RGB colour page. The
// invisible text layer (text render mode 3) holds the characters the page
// printed, so that viewers find and copy the text. To put text there, add
// TextMark entries to the page (DotPage::add_text, Paper::mark_text): the
// character as a code page 437 code, its cell's left edge and top on the
// page, its advance and height. Neighbouring marks of one size on one line
// become one string.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "escpview/dot_page.h"
#include "escpview/output_guard.h"
#include "escpview/render.h"
#include "escpview/symbols.h"

namespace vls::escpview {

// How a PDF shows a grey page.
enum class PdfImages {
    // 1-bit: black where the ink covers at least half of a pixel. The dots'
    // outlines stay as drawn, as symbols or a 1-bit image.
    ink,
    // 8-bit grey: the dots' soft edges too, as the PNG pages have them.
    grey,
};

// One page, ready for its file.
struct EncodedPage {
    std::vector<std::uint8_t> data;  // PNG: the whole file; PDF: the compressed image
    std::string content;             // PDF: the page's content stream, compressed
    int width = 0;                   // [pixels] of the page
    int height = 0;
    // PDF: the image holds rows image_top to image_top + image_rows - 1
    // of the page (none: a page of symbols alone, or a blank page).
    int image_top = 0;
    int image_rows = 0;
    bool mask = false;   // PDF: the image is a mask of the ink (1 bit, 1 for ink)
    SymbolPage symbols;  // PDF: the shapes drawn as glyphs, when symbols.found
    int bits = 8;        // per component
    bool colour = false;
    double width_pt = 0;  // the page's size on paper [1/72 in]
    double height_pt = 0;
    bool has_text = false;
    bool has_national = false;  // text in the national font (TextMark::national)
    std::string error;          // when encoding failed
};

class PageWriter {
  public:
    virtual ~PageWriter() = default;
    // Encodes a page whose pixels are `dpi_x` by `dpi_y` to the inch, with
    // the characters printed from the built-in set. Safe to call from
    // several threads at once.
    virtual void encode(const PageImage& image, double dpi_x, double dpi_y,
                        const std::vector<TextMark>& text, EncodedPage* page) const = 0;
    // Writes the next page; false with `error` set when writing failed.
    virtual bool put(EncodedPage& page, std::string* error) = 0;
    // Completes the output and lists the files written; false with `error`
    // set when writing failed.
    virtual bool close(std::vector<std::string>* files, std::string* error) = 0;

    // Encodes and writes the next page at once.
    bool write(const PageImage& image, double dpi_x, double dpi_y,
               const std::vector<TextMark>& text, std::string* error) {
        EncodedPage page;
        encode(image, dpi_x, dpi_y, text, &page);
        return put(page, error);
    }
};

// A writer for `path`, chosen by its ending (".pdf" or ".png", any case),
// opening its files through `guard`; nullptr with `error` set for another
// ending or a file that cannot be made (or that the guard refuses). A PDF's
// text layer reads each character's code in `code_page`.
std::unique_ptr<PageWriter> make_page_writer(const std::string& path, OutputGuard& guard,
                                             std::string* error, PdfImages images = PdfImages::ink,
                                             const vls::CodePage& code_page = vls::kCp437);
// The same with a guard of its own: its outputs are never one another.
std::unique_ptr<PageWriter> make_page_writer(const std::string& path, std::string* error,
                                             PdfImages images = PdfImages::ink,
                                             const vls::CodePage& code_page = vls::kCp437);

// Whether make_page_writer takes `path` (it ends in .pdf or .png).
bool make_page_writer_accepts(const std::string& path);
// Whether `path` names PNG output (and so, for several pages, the files
// "STEM-N.png" beside it).
bool is_png_path(const std::string& path);
// The file of page `n` of a several-page PNG output.
std::string png_page_path(const std::string& path, long n);

}  // namespace vls::escpview
