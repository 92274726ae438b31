// The fuzz target "writers" (fuzz/entries.h).
#include "fuzz/fuzz_run.h"

#ifdef VLS_FUZZ_PRINTER
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "escpview/image_diff.h"
#include "escpview/page_writer.h"
#include "escpview/render.h"

namespace vls::fuzz {

namespace {

// A folder of this process's own for the files the writers make.
const std::string& scratch_folder() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string t =
            std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/vls-fuzz-XXXXXX";
        require(mkdtemp(t.data()) != nullptr, "a scratch folder can be made");
        return t;
    }();
    return dir;
}

// The offset after "startxref" and every in-use entry of the table it
// points to must lead to what they name: a PDF reader finds its objects.
void check_pdf(const std::string& pdf) {
    require(pdf.compare(0, 5, "%PDF-") == 0, "a PDF begins with its header");
    const std::size_t end = pdf.rfind("%%EOF");
    require(end != std::string::npos && pdf.find_first_not_of("\r\n", end + 5) == std::string::npos,
            "a PDF ends with its end marker");
    const std::size_t sx = pdf.rfind("startxref");
    require(sx != std::string::npos, "a PDF has startxref");
    const std::size_t xref = std::strtoul(pdf.c_str() + sx + 9, nullptr, 10);
    require(xref < pdf.size() && pdf.compare(xref, 4, "xref") == 0, "startxref leads to the table");
    std::size_t at = pdf.find('\n', xref) + 1;
    unsigned long first = 0, count = 0;
    require(std::sscanf(pdf.c_str() + at, "%lu %lu", &first, &count) == 2, "the table has a range");
    at = pdf.find('\n', at) + 1;
    for (unsigned long i = 0; i < count; ++i, at += 20) {
        require(at + 20 <= pdf.size(), "the table's entries are 20 bytes");
        if (pdf[at + 17] != 'n') continue;
        const std::size_t off = std::strtoul(pdf.c_str() + at, nullptr, 10);
        const std::string head = std::to_string(first + i) + " 0 obj";
        require(off < pdf.size() && pdf.compare(off, head.size(), head) == 0,
                "each entry leads to its object");
    }
}

}  // namespace

void page_writers(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return;
    const int width = data[0] % 64 + 1, height = data[1] % 64 + 1;
    const bool colour = (data[2] & 1) != 0, pdf = (data[2] & 2) != 0;
    const int pages = data[3] % 3 + 1;
    data += 4;
    size -= 4;
    const std::string path = scratch_folder() + (pdf ? "/pages.pdf" : "/pages.png");
    std::string error;
    std::unique_ptr<escpview::PageWriter> writer = escpview::make_page_writer(path, &error);
    require(writer != nullptr, "a writer is made for a .pdf or .png path");
    std::vector<escpview::PageImage> written;
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return size == 0 ? 0 : data[at++ % size]; };
    for (int p = 0; p < pages; ++p) {
        escpview::PageImage img;
        img.width = width;
        img.height = height;
        img.colour = colour;
        img.stride = colour ? width * 3 : (width + 3) & ~3;
        img.data.assign(std::size_t(img.stride) * std::size_t(height), 255);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < img.stride; ++x) {
                // Pixels are white paper, ink or a mixture.
                img.data[std::size_t(y) * img.stride + x] = next();
            }
        // Characters of the text layer, inside the page and beyond it.
        std::vector<escpview::TextMark> text;
        for (int n = next() % 8; n > 0; --n)
            text.push_back({next() * 8 - 200, next() * 4 - 100, next() % 40, next() % 30, next()});
        written.push_back(img);
        require(writer->write(img, 72.0 + next(), 72.0 + next(), text, &error),
                "a page is written");
    }
    std::vector<std::string> files;
    require(writer->close(&files, &error), "the output is completed");
    if (pdf) {
        require(files.size() == 1, "a PDF is one file");
        check_pdf(file_or_empty(files[0]));
        return;
    }
    // PNG: each page reads back with its own pixels.
    require(files.size() == written.size(), "a PNG a page");
    for (std::size_t i = 0; i < files.size(); ++i) {
        escpview::RgbImage back;
        require(escpview::load_png(files[i], &back, &error), "a written PNG reads back");
        require(back.width == width && back.height == height, "a PNG keeps the page's size");
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                require(back.pixels[std::size_t(y) * width + x] == written[i].rgb(x, y),
                        "a PNG keeps the page's pixels");
        unlink(files[i].c_str());
    }
}

}  // namespace vls::fuzz
#endif
