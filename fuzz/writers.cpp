// The fuzz target "writers" (fuzz/entries.h).
#include "fuzz/fuzz_run.h"

#ifdef VLS_FUZZ_PRINTER
#include <unistd.h>
#include <zlib.h>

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
    // Made at the first call and kept for the process, so every input reuses one folder. mkdtemp
    // overwrites the six X's in place, which is why it gets the string's own buffer.
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string t =
            std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/vls-fuzz-XXXXXX";
        require(mkdtemp(t.data()) != nullptr, "a scratch folder can be made");
        return t;
    }();
    return dir;
}

// The number after `key` in `dict`, or -1.
long number_after(const std::string& dict, const char* key) {
    // strtol skips blanks and stops at the first character that is no digit, so "/Size 12 /W" with
    // key "/Size " gives 12. The first occurrence of the key counts.
    const std::size_t at = dict.find(key);
    return at == std::string::npos ? -1
                                   : std::strtol(dict.c_str() + at + std::strlen(key), nullptr, 10);
}

// The offset after "startxref" leads to the cross-reference stream, and
// each of its entries to what it names: an object at an offset, or one in
// an object stream that is itself at an offset; a PDF reader finds its
// objects.
void check_pdf(const std::string& pdf) {
    require(pdf.compare(0, 5, "%PDF-") == 0, "a PDF begins with its header");
    const std::size_t end = pdf.rfind("%%EOF");
    // The 5 is the length of "%%EOF"; after the last marker nothing but line ends may follow.
    require(end != std::string::npos && pdf.find_first_not_of("\r\n", end + 5) == std::string::npos,
            "a PDF ends with its end marker");
    const std::size_t sx = pdf.rfind("startxref");
    require(sx != std::string::npos, "a PDF has startxref");
    // The 9 steps over the word "startxref"; strtoul then skips the line break before the digits.
    const std::size_t xref = std::strtoul(pdf.c_str() + sx + 9, nullptr, 10);
    require(xref < pdf.size(), "startxref lies in the file");
    const std::size_t data = pdf.find(">>\nstream\n", xref);
    require(data != std::string::npos, "startxref leads to a stream");
    const std::string dict = pdf.substr(xref, data - xref);
    require(dict.find(" 0 obj\n<< /Type /XRef ") != std::string::npos &&
                dict.find("/W [1 5 2]") != std::string::npos,
            "startxref leads to the cross-reference stream");
    // The stream's bytes begin at data + 10, past the ten characters of ">>\nstream\n". Both
    // numbers must be positive before they are cast to unsigned sizes below.
    const long count = number_after(dict, "/Size "), length = number_after(dict, "/Length ");
    require(count > 0 && length > 0 && data + 10 + std::size_t(length) <= pdf.size(),
            "the cross-reference stream has its size and length");
    // An entry takes 8 bytes, the sum of the widths 1, 5 and 2 that /W was just required to give.
    std::vector<std::uint8_t> rows(std::size_t(count) * 8);
    uLongf n = rows.size();
    // n goes in as the room in rows and comes back as the bytes produced. A stream that inflates
    // to more fails in uncompress, one that gives less fails the comparison.
    require(uncompress(rows.data(), &n, reinterpret_cast<const Bytef*>(pdf.data() + data + 10),
                       uLong(length)) == Z_OK &&
                n == rows.size(),
            "the cross-reference stream inflates to an entry an object");
    // Reads a big-endian number out of row i: the bytes 1 and 2 give 1 * 256 + 2 = 258.
    auto field = [&](long i, int from, int bytes) {
        long v = 0;
        for (int k = 0; k < bytes; ++k) v = v * 256 + rows[std::size_t(i) * 8 + from + k];
        return v;
    };
    auto leads_to_object = [&](long offset, long obj) {
        const std::string head = std::to_string(obj) + " 0 obj";
        return offset >= 0 && std::size_t(offset) < pdf.size() &&
               pdf.compare(std::size_t(offset), head.size(), head) == 0;
    };
    // Entry 0 is left out: in a PDF it heads the list of free objects and leads to none.
    for (long i = 1; i < count; ++i) {
        const long type = field(i, 0, 1), a = field(i, 1, 5), b = field(i, 6, 2);
        if (type == 1) {
            require(leads_to_object(a, i), "each entry leads to its object");
        } else {
            // For type 2, a is the number of the object stream and b the index within it. The
            // range of a is tested first, so that field(a, ...) stays inside rows; its own type
            // must be 1, as an object stream may not lie in another.
            require(type == 2 && a > 0 && a < count && field(a, 0, 1) == 1,
                    "an object in a stream names a stream at an offset");
            const long at = field(a, 1, 5);
            require(leads_to_object(at, a), "an object stream is where its entry says");
            const std::size_t stop = pdf.find("stream\n", std::size_t(at));
            const std::string head = pdf.substr(std::size_t(at), stop - std::size_t(at));
            // The index counts from 0, so it must stay below /N. Without an /N number_after gives
            // -1 and the check fails.
            require(
                head.find("/Type /ObjStm") != std::string::npos && b < number_after(head, "/N "),
                "an object lies within its object stream");
        }
    }
}

}  // namespace

// Four leading bytes fix the shape of the output and the rest fill it: 63, 0, 3, 2 give a PDF of
// three colour pages, 64 wide and 1 high. The pages go through one writer, and what it leaves on
// disk is then checked by structure for a PDF or pixel by pixel for PNG.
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
    // Goes round the remaining bytes again when they run out, so a short input still fills large
    // pages. With none left it gives 0, which also avoids a remainder by zero.
    auto next = [&]() -> std::uint8_t { return size == 0 ? 0 : data[at++ % size]; };
    for (int p = 0; p < pages; ++p) {
        escpview::PageImage img;
        img.width = width;
        img.height = height;
        img.colour = colour;
        // A colour row has three bytes a pixel; a grey row is rounded up to a multiple of 4, so
        // width 5 gives a stride of 8.
        img.stride = colour ? width * 3 : (width + 3) & ~3;
        img.data.assign(std::size_t(img.stride) * std::size_t(height), 255);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < img.stride; ++x) {
                // Pixels are white paper, ink or a mixture.
                img.data[std::size_t(y) * img.stride + x] = next();
            }
        // Characters of the text layer, inside the page and beyond it.
        std::vector<escpview::TextMark> text;
        // Up to seven marks. The first two numbers run from -200 to 1840 and from -100 to 920, far
        // past a page of at most 64 by 64 on both sides.
        for (int n = next() % 8; n > 0; --n)
            text.push_back({next() * 8 - 200, next() * 4 - 100, next() % 40, next() % 30, next()});
        // The copy is what the PNG files are compared with after the writer is closed.
        written.push_back(img);
        require(writer->write(img, 72.0 + next(), 72.0 + next(), text, &error),
                "a page is written");
    }
    std::vector<std::string> files;
    // close must come before the files are read: it completes them and fills in the list of their
    // names.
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
        // Goes by width and not by stride, so the padding bytes of a grey row are not compared.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                require(back.pixels[std::size_t(y) * width + x] == written[i].rgb(x, y),
                        "a PNG keeps the page's pixels");
        // Reached once the whole page has matched; a failed require aborts earlier and leaves the
        // PNG on disk.
        unlink(files[i].c_str());
    }
}

}  // namespace vls::fuzz
#endif
