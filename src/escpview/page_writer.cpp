#include "escpview/page_writer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/code_page.h"
#include "escpview/deflate.h"
#include "escpview/png_file.h"

namespace vls::escpview {

namespace {

bool ends_with(std::string s, const char* tail) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::size_t n = std::strlen(tail);
    return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

// PNG pages: unfiltered rows through ISA-L's deflate (see deflate.h).
constexpr PngOptions kPagePng{1, PngFilter::kNone, true, true};

class PngWriter : public PageWriter {
  public:
    PngWriter(std::string path, OutputGuard& guard) : path_(std::move(path)), guard_(guard) {}
    PngWriter(std::string path, std::unique_ptr<OutputGuard> own)
        : path_(std::move(path)), own_(std::move(own)), guard_(*own_) {}

    void encode(const PageImage& image, double dpi_x, double dpi_y, const std::vector<TextMark>&,
                EncodedPage* page) const override {
        page->error.clear();
        PngOptions options = kPagePng;
        options.dpi_x = dpi_x;
        options.dpi_y = dpi_y;
        if (!encode_png(image, &page->data, &page->error, options))
            page->error = "cannot encode a page: " + page->error;
    }

    bool put(EncodedPage& page, std::string* error) override {
        if (!page.error.empty()) return *error = page.error, failed_ = true, false;
        ++pages_;
        // The first page waits: its name depends on whether a second follows.
        if (pages_ == 1) {
            first_ = std::move(page.data);
            return true;
        }
        if (pages_ == 2) {
            const bool ok = write(*first_, png_page_path(path_, 1), error);
            first_.reset();
            if (!ok) return false;
        }
        return write(page.data, png_page_path(path_, pages_), error);
    }

    bool close(std::vector<std::string>* files, std::string* error) override {
        if (first_ && !write(*first_, path_, error)) return false;
        first_.reset();
        *files = written_;
        return !failed_;
    }

  private:
    bool write(const std::vector<std::uint8_t>& bytes, const std::string& name,
               std::string* error) {
        std::FILE* f = guard_.open(name, error);
        if (!f) return failed_ = true, false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() &&
                        std::fflush(f) == 0 && !std::ferror(f);
        const int saved = errno;
        if (std::fclose(f) != 0 || !ok) {
            *error = "cannot write " + name + ": " + std::strerror(ok ? errno : saved);
            return failed_ = true, false;
        }
        written_.push_back(name);
        return true;
    }

    std::string path_;
    std::unique_ptr<OutputGuard> own_;
    OutputGuard& guard_;
    long pages_ = 0;
    bool failed_ = false;
    std::optional<std::vector<std::uint8_t>> first_;
    std::vector<std::string> written_;
};

// Whether every pixel of a grey page is black or white.
bool only_black_and_white(const PageImage& image) {
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.data.data() + std::size_t(y) * image.stride;
        for (int x = 0; x < image.width; ++x)
            if (row[x] != 0 && row[x] != 255) return false;
    }
    return true;
}

void append(std::string& s, const char* format, double a) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, a);
    s += buf;
}

// `v` to four decimals, without the zeros that end them.
void append_number(std::string& s, double v) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%.4f", v);
    std::size_t end = n > 0 ? std::min(std::size_t(n), sizeof buf - 1) : 0;
    if (std::memchr(buf, '.', end)) {
        while (buf[end - 1] == '0') --end;
        if (buf[end - 1] == '.') --end;
    }
    s.append(buf, end);
}

class PdfWriter : public PageWriter {
  public:
    PdfWriter(std::string path, std::FILE* file, PdfImages images, const vls::CodePage& code_page)
        : path_(std::move(path)), file_(file), images_(images) {
        offsets_.assign(kFirstPage, 0);
        in_stream_.assign(kFirstPage, {0, 0});
        out("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
        packed_dict(kFont, text_font(kToUnicode));
        // The same empty glyphs, each code n a run of n blanks: readers drop
        // a blank character and guess the blanks from the room between
        // words, but keep a character that stands for several.
        packed_dict(kBlankFont, text_font(kBlankUnicode));
        // Readers take a Type 3 font whose glyphs are half an em wide for
        // one of its size. The text is 1.35 times as high as the cell, a
        // little less than the lines of six to the inch lie apart, so that
        // readers count the empty lines between two lines of text right;
        // boxes from 0.555 em above the baseline to 0.185 below it are the
        // cell (a hair less, so that they stay inside a cell cut by the
        // page's edge), the baseline at three quarters of it.
        packed_dict(kDescriptor,
                    "<< /Type /FontDescriptor /FontName /escpview /Flags 1 /FontBBox [0 0 500 1000]"
                    " /ItalicAngle 0 /Ascent 555 /Descent -185 /CapHeight 555 /StemV 80 >>");
        std::string names = "<< /Type /Encoding /Differences [0";
        std::string procs = "<< ";
        for (int c = 0; c < 256; ++c) {
            names += " /c" + std::to_string(c);
            procs += "/c" + std::to_string(c) + " " + ref(kBlankGlyph) + " ";
        }
        packed_dict(kEncoding, names + "] >>");
        packed_dict(kCharProcs, procs + ">>");
        // Every glyph draws nothing: the text is there to be found, not seen.
        stream_object(kBlankGlyph, "", "500 0 0 0 0 0 d1\n");
        packed_object(kToUnicode, "", to_unicode_cmap(code_page));
        packed_object(kBlankUnicode, "", blanks_cmap());
        // The glyphs of symbols stand for no text.
        packed_object(kNoUnicode, "",
                      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
                      "1 beginbfrange\n<00> <FF> <>\nendbfrange\n"
                      "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
        packed_dict(kInfo,
                    "<< /Creator (escpview) /Producer (escpview)"
                    " /CreationDate (D:20000101000000Z) >>");
    }
    ~PdfWriter() override {
        if (file_) std::fclose(file_);
    }

    void encode(const PageImage& image, double dpi_x, double dpi_y,
                const std::vector<TextMark>& text, EncodedPage* page) const override {
        page->error.clear();
        page->width = image.width;
        page->height = image.height;
        page->colour = image.colour;
        page->bits =
            image.colour || (images_ == PdfImages::grey && !only_black_and_white(image)) ? 8 : 1;
        page->width_pt = image.width * 72.0 / dpi_x;
        page->height_pt = image.height * 72.0 / dpi_y;
        page->data.clear();
        page->image_top = 0;
        page->image_rows = image.height;
        page->mask = false;
        page->symbols = SymbolPage{};
        const bool ok = page->bits == 1 && images_ == PdfImages::ink
                            ? encode_ink(image, page)
                            : compress(image, page->bits, &page->data);
        if (!ok) page->error = "cannot compress a page for " + path_;
        page->content.clear();
        if (page->image_rows == image.height) {
            append(page->content, "q %.4f 0 0 ", page->width_pt);
            append(page->content, "%.4f 0 0 cm /Im Do Q\n", page->height_pt);
        } else if (page->image_rows > 0) {
            const double row_pt = page->height_pt / image.height;
            append(page->content, "q %.4f 0 0 ", page->width_pt);
            append(page->content, "%.4f 0 ", page->image_rows * row_pt);
            append(page->content, "%.4f cm /Im Do Q\n",
                   (image.height - page->image_top - page->image_rows) * row_pt);
        }
        page->has_text = !text.empty();
        page->has_national =
            std::any_of(text.begin(), text.end(), [](const TextMark& t) { return t.national; });
        add_text(text, page->height_pt, page->content);
        // The text layer is most of a text page's content: packed, it is a fifth.
        std::vector<std::uint8_t> packed;
        DeflateStream z(Effort::smallest);
        if (!z.add(reinterpret_cast<const std::uint8_t*>(page->content.data()),
                   page->content.size(), packed, true))
            page->error = "cannot compress a page for " + path_;
        page->content.assign(packed.begin(), packed.end());
    }

    bool put(EncodedPage& page, std::string* error) override {
        if (!page.error.empty()) return *error = page.error, failed_ = true, false;
        if (page.has_national && national_font_ == 0) add_national_font();
        const int page_obj = next_++, contents = next_++;
        const int image = page.image_rows > 0 ? next_++ : 0;
        pages_.push_back(page_obj);
        // The glyphs first: a page's new shapes become glyphs of the fonts.
        std::vector<int> fonts;
        std::string glyphs;
        int rare_font = 0;
        if (page.symbols.found && !page.symbols.places.empty())
            draw_symbols(page, &glyphs, &fonts, &rare_font);
        const int glyph_contents = glyphs.empty() ? 0 : next_++;
        std::string dict = "<< /Type /Page /Parent " + ref(kPages) + " /MediaBox [0 0 ";
        append(dict, "%.4f ", page.width_pt);
        append(dict, "%.4f", page.height_pt);
        dict += "] /Resources <<";
        if (image) dict += " /XObject << /Im " + ref(image) + " >>";
        if (page.has_text || !fonts.empty() || rare_font) {
            dict += " /Font <<";
            if (page.has_text) dict += " /F " + ref(kFont) + " /B " + ref(kBlankFont);
            if (page.has_national) dict += " /N " + ref(national_font_);
            for (int f : fonts)
                dict += " /S" + std::to_string(f) + " " + ref(fonts_[std::size_t(f)]);
            if (rare_font) dict += " /R " + ref(rare_font);
            dict += " >>";
        }
        dict += " >> /Contents ";
        dict +=
            glyph_contents ? "[" + ref(contents) + " " + ref(glyph_contents) + "]" : ref(contents);
        object(page_obj, dict + " >>");
        stream_object(contents, "/Filter /FlateDecode ", page.content);
        if (glyph_contents) stream_object(glyph_contents, "/Filter /FlateDecode ", glyphs);
        if (image) {
            std::string head = "/Type /XObject /Subtype /Image /Width " +
                               std::to_string(page.width) + " /Height " +
                               std::to_string(page.image_rows);
            if (page.mask)
                head += " /ImageMask true /Decode [1 0]";
            else
                head += std::string(" /ColorSpace ") +
                        (page.colour ? "/DeviceRGB" : "/DeviceGray") + " /BitsPerComponent " +
                        std::to_string(page.bits);
            head += " /Filter /FlateDecode ";
            begin_object(image);
            out("<< " + head + "/Length " + std::to_string(page.data.size()) + " >>\nstream\n");
            out(page.data.data(), page.data.size());
            out("\nendstream\nendobj\n");
        }
        if (failed_) *error = write_error();
        return !failed_;
    }

    bool close(std::vector<std::string>* files, std::string* error) override {
        end_font();
        std::string kids;
        for (int p : pages_) kids += ref(p) + " ";
        object(kPages, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                           std::to_string(pages_.size()) + " >>");
        object(kCatalog, "<< /Type /Catalog /Pages " + ref(kPages) + " >>");
        flush_dicts();
        // The cross-reference stream: for each object its type (0 free, 1 at
        // an offset, 2 in an object stream), the offset or the stream, and
        // the generation or the index in the stream.
        const int xref = next_++;
        const long xref_at = offset_;
        begin_object(xref);
        std::string rows;
        auto row = [&](int type, long a, int b) {
            rows += char(type);
            for (int k = 4; k >= 0; --k) rows += char((a >> (8 * k)) & 0xFF);
            rows += char((b >> 8) & 0xFF);
            rows += char(b & 0xFF);
        };
        row(0, 0, 0xFFFF);
        for (std::size_t i = 1; i < offsets_.size(); ++i) {
            if (in_stream_[i].first)
                row(2, in_stream_[i].first, in_stream_[i].second);
            else
                row(1, offsets_[i], 0);
        }
        std::vector<std::uint8_t> z;
        DeflateStream deflate(Effort::smallest);
        if (!deflate.add(reinterpret_cast<const std::uint8_t*>(rows.data()), rows.size(), z, true))
            failed_ = true;
        out("<< /Type /XRef /Size " + std::to_string(offsets_.size()) + " /W [1 5 2] /Root " +
            ref(kCatalog) + " /Info " + ref(kInfo) + " /Filter /FlateDecode /Length " +
            std::to_string(z.size()) + " >>\nstream\n");
        out(z.data(), z.size());
        out("\nendstream\nendobj\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n");
        if (std::fflush(file_) != 0 || std::ferror(file_)) failed_ = true;
        if (std::fclose(file_) != 0) failed_ = true;
        file_ = nullptr;
        if (failed_) {
            *error = write_error();
            return false;
        }
        *files = {path_};
        return true;
    }

  private:
    // The objects written first; pages take the numbers from kFirstPage on.
    enum : int {
        kCatalog = 1,
        kPages,
        kFont,
        kEncoding,
        kCharProcs,
        kBlankGlyph,
        kToUnicode,
        kInfo,
        kBlankFont,
        kBlankUnicode,
        kDescriptor,
        kNoUnicode,
        kFirstPage
    };

    static std::string ref(int obj) { return std::to_string(obj) + " 0 R"; }
    static std::string repeat_text(const char* s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += s;
        return r;
    }

    // A 1-bit page is white where the paper shows through at least half.
    static bool compress(const PageImage& image, int bits, std::vector<std::uint8_t>* data) {
        DeflateStream z(bits == 1 ? Effort::small : Effort::fast);
        data->clear();
        const std::size_t row_bytes = std::size_t(image.width) * (image.colour ? 3 : 1);
        if (bits == 8 && std::size_t(image.stride) == row_bytes)  // rows without gaps
            return z.add(image.data.data(), image.data.size(), *data, true);
        std::vector<std::uint8_t> row;
        for (int y = 0; y < image.height; ++y) {
            const std::uint8_t* in = image.data.data() + std::size_t(y) * image.stride;
            const std::uint8_t* bytes = in;
            std::size_t n = row_bytes;
            if (bits == 1) {
                row.assign((std::size_t(image.width) + 7) / 8, 0);
                for (int x = 0; x < image.width; ++x)
                    if (in[x] >= 128) row[std::size_t(x) / 8] |= std::uint8_t(0x80 >> (x % 8));
                bytes = row.data();
                n = row.size();
            }
            if (!z.add(bytes, n, *data, y + 1 == image.height)) return false;
        }
        if (image.height == 0 && !z.add(nullptr, 0, *data, true)) return false;
        return true;
    }

    // A grey page as 1-bit ink: black where the ink covers at least half a pixel.
    static Bitmap ink_of(const PageImage& image) {
        Bitmap ink;
        ink.width = image.width;
        ink.height = image.height;
        ink.bits.assign(ink.row_bytes() * std::size_t(image.height), 0);
        for (int y = 0; y < image.height; ++y) {
            const std::uint8_t* in = image.data.data() + std::size_t(y) * image.stride;
            std::uint8_t* row = ink.bits.data() + std::size_t(y) * ink.row_bytes();
            const int whole = image.width / 8;  // bytes of eight pixels, without branches
            for (int b = 0; b < whole; ++b) {
                const std::uint8_t* p = in + std::size_t(b) * 8;
                unsigned v = 0;
                for (int k = 0; k < 8; ++k) v = v << 1 | unsigned(p[k] < 128);
                row[b] = std::uint8_t(v);
            }
            for (int x = whole * 8; x < image.width; ++x)
                if (in[x] < 128) row[std::size_t(x) / 8] |= std::uint8_t(0x80 >> (x % 8));
        }
        return ink;
    }

    // Rows `top` to `top + rows - 1` of `ink`, compressed: as they are (a
    // mask), or as a grey image (1 for white, the bits past the right edge 0).
    static bool compress_rows(const Bitmap& ink, int top, int rows, bool as_mask,
                              std::vector<std::uint8_t>* data) {
        DeflateStream z(Effort::small);
        data->clear();
        const std::size_t n = ink.row_bytes();
        std::vector<std::uint8_t> row(n);
        const auto edge = std::uint8_t(ink.width % 8 ? 0xFF00 >> (ink.width % 8) : 0xFF);
        for (int y = top; y < top + rows; ++y) {
            const std::uint8_t* in = ink.bits.data() + std::size_t(y) * n;
            for (std::size_t b = 0; b < n; ++b) row[b] = as_mask ? in[b] : std::uint8_t(~in[b]);
            if (!as_mask && n > 0) row[n - 1] &= edge;
            if (!z.add(row.data(), n, *data, y + 1 == top + rows)) return false;
        }
        if (rows == 0 && !z.add(nullptr, 0, *data, true)) return false;
        return true;
    }

    // What a page of symbols costs at most, every shape new [bytes].
    static std::size_t symbol_cost(const SymbolPage& symbols) {
        std::size_t n = symbols.places.size() * 6;
        for (const Bitmap& s : symbols.shapes) n += s.bits.size() + 150;
        return n;
    }

    // A black-and-white page: its letters and dots as symbols, drawn by the
    // glyphs of fonts the pages share, with what is too large to repeat as
    // an image of the rows that hold it; or, where that would come out
    // larger (pages of noise, of pictures), the whole page as one image.
    static bool encode_ink(const PageImage& image, EncodedPage* page) {
        const Bitmap ink = ink_of(image);
        find_symbols(ink, SymbolLimits{}, &page->symbols);
        SymbolPage& symbols = page->symbols;
        if (symbols.found) {
            int top = 0, bottom = 0;  // the rows of the rest
            if (!symbols.rest_empty) {
                const std::size_t n = symbols.rest.row_bytes();
                auto blank = [&](int y) {
                    const std::uint8_t* r = symbols.rest.bits.data() + std::size_t(y) * n;
                    return std::all_of(r, r + n, [](std::uint8_t b) { return b == 0; });
                };
                top = 0;
                bottom = image.height;
                while (blank(top)) ++top;
                while (blank(bottom - 1)) --bottom;
                if (!compress_rows(symbols.rest, top, bottom - top, true, &page->data))
                    return false;
            }
            const std::size_t cost = symbol_cost(symbols) + page->data.size();
            std::vector<std::uint8_t> whole;
            if (cost < ink.bits.size() / 8 ||
                (compress_rows(ink, 0, ink.height, false, &whole) && cost < whole.size())) {
                page->image_top = top;
                page->image_rows = bottom - top;
                page->mask = true;
                symbols.rest = Bitmap{};
                return true;
            }
            if (!whole.empty()) {
                symbols = SymbolPage{};
                page->data = std::move(whole);
                return true;
            }
        }
        symbols = SymbolPage{};
        return compress_rows(ink, 0, ink.height, false, &page->data);
    }

    // The glyph a shape is drawn with, added to the fonts when new and
    // `add`; else -1.
    int glyph_of(const Bitmap& shape, std::uint64_t hash, bool add) {
        auto it = glyph_by_hash_.find(hash);
        int last = -1;
        if (it != glyph_by_hash_.end())
            for (int k = it->second; k >= 0; k = known_[std::size_t(k)].next) {
                if (known_[std::size_t(k)].shape == shape) return known_[std::size_t(k)].glyph;
                last = k;
            }
        if (!add) return -1;
        if (font_glyphs_ == 256) end_font();
        if (font_glyphs_ == 0) {
            fonts_.push_back(next_++);
            font_widths_.clear();
            font_procs_.clear();
            font_w_ = font_h_ = 0;
        }
        const int glyph = int(fonts_.size() - 1) * 256 + font_glyphs_++;
        const int proc = next_++;
        font_procs_.push_back(proc);
        font_widths_.push_back(shape.width);
        font_w_ = std::max(font_w_, shape.width);
        font_h_ = std::max(font_h_, shape.height);
        // The glyph: its bitmap as a mask, one unit a pixel, the origin at
        // its bottom left corner.
        const std::string w = std::to_string(shape.width), h = std::to_string(shape.height);
        std::string proc_text = w + " 0 0 0 " + w + " " + h + " d1 " + w + " 0 0 " + h +
                                " 0 0 cm BI /IM true /W " + w + " /H " + h + " /D [1 0] ID\n";
        proc_text.append(shape.bits.begin(), shape.bits.end());
        proc_text += "\nEI\n";
        packed_object(proc, "", proc_text);
        // Later pages find it while the kept shapes stay within bounds.
        if (known_.size() < kMaxKnown && known_bytes_ + shape.bits.size() <= kMaxKnownBytes) {
            known_bytes_ += shape.bits.size();
            known_.push_back({shape, glyph, -1});
            if (last >= 0)
                known_[std::size_t(last)].next = int(known_.size() - 1);
            else
                glyph_by_hash_.emplace(hash, int(known_.size() - 1));
        }
        return glyph;
    }

    // Writes the font the last glyphs went into.
    void end_font() {
        if (font_glyphs_ == 0) return;
        std::string widths, names, procs;
        for (int c = 0; c < font_glyphs_; ++c) {
            const std::string name = " /g" + std::to_string(c);
            widths += std::to_string(font_widths_[std::size_t(c)]) + " ";
            names += name;
            procs += name + " " + ref(font_procs_[std::size_t(c)]);
        }
        packed_dict(fonts_.back(),
                    "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 " + std::to_string(font_w_) +
                        " " + std::to_string(font_h_) +
                        "] /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 0 /LastChar " +
                        std::to_string(font_glyphs_ - 1) + " /Widths [" + widths +
                        "] /Encoding << /Differences [0" + names + "] >> /CharProcs <<" + procs +
                        " >> /Resources << >> /ToUnicode " + ref(kNoUnicode) + " >>");
        font_glyphs_ = 0;
    }

    // The content that shows a page's symbols, compressed, and the fonts it
    // uses. The symbols go row by row of their bottom edges, each row one
    // string of codes spaced by the room between them, in pixels; the
    // glyphs are marked as text of nothing, so that readers find the text
    // of the invisible layer alone.
    void draw_symbols(const EncodedPage& page, std::string* packed, std::vector<int>* fonts,
                      int* rare_font) {
        const SymbolPage& symbols = page.symbols;
        // A shape the page shows once or twice, and no earlier page made a
        // glyph, is drawn where it stands: as a glyph it would cost its own
        // object, here it is packed with the content.
        std::vector<int> uses(symbols.shapes.size(), 0);
        for (const SymbolPage::Place& p : symbols.places) ++uses[std::size_t(p.shape)];
        std::vector<int> glyph(symbols.shapes.size());
        for (std::size_t s = 0; s < symbols.shapes.size(); ++s)
            glyph[s] = glyph_of(symbols.shapes[s], symbols.hashes[s], uses[s] > kInlineUses);
        struct Shown {
            int x, y, glyph, width;  // y: the bottom edge, from the page's foot
        };
        std::vector<Shown> shown, inline_shapes;  // of these, glyph is the shape
        shown.reserve(symbols.places.size());
        for (const SymbolPage::Place& p : symbols.places) {
            const Bitmap& shape = symbols.shapes[std::size_t(p.shape)];
            const int g = glyph[std::size_t(p.shape)];
            (g >= 0 ? shown : inline_shapes)
                .push_back(
                    {p.x, page.height - p.y - shape.height, g >= 0 ? g : p.shape, shape.width});
        }
        std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
            return a.y != b.y ? a.y > b.y : a.x < b.x;
        });
        std::string s = "q ";
        append(s, "%.8f 0 0 ", page.width_pt / page.width);
        append(s, "%.8f 0 0 cm", page.height_pt / page.height);
        s += " /Span << /ActualText () >> BDC BT 0 Tr\n";
        int line_x = 0, line_y = 0, x = 0, font = -1;
        bool open = false;  // a TJ array is open
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const Shown& g = shown[i];
            const bool new_row = i == 0 || g.y != shown[i - 1].y;
            if (new_row || g.glyph / 256 != font) {
                if (open) s += ")]TJ\n";
                open = false;
                const int from_x = new_row ? g.x : x;
                s += std::to_string(from_x - line_x) + " " + std::to_string(g.y - line_y) + " Td";
                line_x = x = from_x;
                line_y = g.y;
                if (g.glyph / 256 != font) {
                    font = g.glyph / 256;
                    s += " /S" + std::to_string(font) + " 1000 Tf";
                    if (std::find(fonts->begin(), fonts->end(), font) == fonts->end())
                        fonts->push_back(font);
                }
                s += " [(";
                open = true;
            } else if (g.x != x) {
                s += ")" + std::to_string(x - g.x) + "(";
            }
            append_code(s, std::uint8_t(g.glyph % 256));
            x = g.x + g.width;
        }
        if (open) s += ")]TJ\n";
        // The rare shapes are one glyph of a font of the page's own, drawn
        // once at the page's corner: as images of their own, poppler widens
        // each small image to the screen pixels it touches, and the words
        // they make read bolder than the rest.
        std::string rare;
        if (!inline_shapes.empty()) {
            *rare_font = next_++;
            s += "/R 1 Tf 1 0 0 1 0 0 Tm (\\000) Tj\n";
        }
        s += "ET EMC\n";
        // One shape's images together: each again is a short match of the last.
        std::stable_sort(inline_shapes.begin(), inline_shapes.end(),
                         [](const Shown& a, const Shown& b) { return a.glyph < b.glyph; });
        for (const Shown& g : inline_shapes) {
            const Bitmap& shape = symbols.shapes[std::size_t(g.glyph)];
            const std::string w = std::to_string(shape.width), h = std::to_string(shape.height);
            // All a 4096th of a pixel low (the glyph's first step): readers
            // that widen an image to the pixels it touches (mupdf) find its
            // top edge on the pixel, not a rounding error above it.
            rare += "q " + w + " 0 0 " + h + " " + std::to_string(g.x) + " " + std::to_string(g.y) +
                    " cm BI /IM true /W " + w + " /H " + h + " /D [1 0] ID\n";
            rare.append(shape.bits.begin(), shape.bits.end());
            rare += "\nEI Q\n";
        }
        s += "Q\n";
        if (!rare.empty()) {
            const int proc = next_++;
            packed_object(proc, "", "0 0 d0 1 0 0 1 0 -0.00024 cm\n" + rare);
            // A box of zeros says nothing of the glyph's extent.
            packed_dict(*rare_font,
                        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 0 0] /FontMatrix [1 0 0 1 "
                        "0 0] /FirstChar 0 /LastChar 0 /Widths [0] /Encoding << /Differences [0 "
                        "/r] >> /CharProcs << /r " +
                            ref(proc) + " >> /ToUnicode " + ref(kNoUnicode) + " >>");
        }
        std::sort(fonts->begin(), fonts->end());
        std::vector<std::uint8_t> z;
        DeflateStream deflate(Effort::smallest);
        if (!deflate.add(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), z, true))
            failed_ = true;
        packed->assign(z.begin(), z.end());
    }

    static void append_code(std::string& run, std::uint8_t c) {
        if (c == '(' || c == ')' || c == '\\') {
            run += '\\';
            run += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char oct[8];
            std::snprintf(oct, sizeof oct, "\\%03o", c);
            run += oct;
        } else {
            run += char(c);
        }
    }

    // The font and text matrix [a 0 0 d e f] of the last string shown.
    struct TextState {
        char font = 0;
        double a = 0, d = 0, e = 0, f = 0;
    };

    // Shows `run` in `font` from the cell (x, y) of `width` by `height`,
    // clipped to the page so that the boxes readers find lie on it. A glyph
    // is as wide as the advance, and the text 1.35 cells high, so that
    // characters of one line share one text height however wide each is
    // (readers join letters into words by it). A string on the line of the
    // last, of its size, moves there by Td where that lands on the point.
    static void show(std::string& s, char font, const std::string& run, int x, int y, int width,
                     int height, double height_pt, TextState& state) {
        const int page_rows = int(height_pt * 3 + 0.5);
        const int top = std::max(y, 0), bottom = std::min(y + height, page_rows);
        if (bottom <= top) return;
        if (font != state.font) {
            s += '/';
            s += font;
            s += " 1 Tf ";
            state.font = font;
        }
        std::string a, d, e, f;
        append_number(a, width / 5.0);  // [1/720 in] to points, twice
        // [1/216 in] to points, 1.35 times; the blank font a little less, so
        // that readers make its runs words of their own.
        append_number(d, (bottom - top) * (font == 'B' ? 0.4496 : 0.45));
        append_number(e, x / 10.0);
        append_number(f, height_pt - (top + (bottom - top) * 0.75) / 3.0);
        const TextState now{font, std::stod(a), std::stod(d), std::stod(e), std::stod(f)};
        std::string tx;
        if (now.a == state.a && now.d == state.d && now.f == state.f && now.a > 0) {
            append_number(tx, (now.e - state.e) / now.a);
            if (std::fabs(std::stod(tx) * now.a - (now.e - state.e)) > 1e-6) tx.clear();
        }
        if (tx.empty())
            s += a + " 0 0 " + d + " " + e + " " + f + " Tm (";
        else
            s += tx + " 0 Td (";
        s += run + ") Tj\n";
        state = now;
    }

    static bool is_blank(const TextMark& t) { return t.code == ' ' && !t.national; }
    // The longest run one character of the blank font stands for: readers
    // take at most 254 hex digits for one code's text.
    static constexpr int kMaxRun = 60;

    // The characters, in text render mode 3 (neither filled nor stroked).
    // Neighbouring marks of one size on one line go into one string; a run
    // of blanks, or room left between two marks of a line (a tab, say) as
    // wide as several cells, becomes one character of the blank font that
    // stands for as many blanks.
    static void add_text(const std::vector<TextMark>& marks, double height_pt, std::string& s) {
        const std::vector<TextMark> text = telling_marks(marks);
        if (text.empty()) return;
        int left = text.front().x;
        for (const TextMark& t : text) left = std::min(left, t.x);
        s += "BT 3 Tr\n";
        TextState state;
        const TextMark* prev = nullptr;  // the last mark shown
        for (std::size_t i = 0; i < text.size();) {
            const TextMark& first = text[i];
            auto same_line = [&](const TextMark& a, const TextMark& b) {
                return a.y == b.y && a.height == b.height;
            };
            // Room before this mark on its line (from the page's leftmost
            // character for the line's first), in cells of the mark before.
            // Raised, lowered and half-high cells lie on the line's cell.
            const bool first_of_line =
                !prev || !(prev->y < first.y + first.height && first.y < prev->y + prev->height);
            const int end = first_of_line ? left : prev->x + prev->width;
            const int cell = first_of_line ? first.width : prev->width;
            if (first.x > end) {
                const int room = first.x - end, cells = (room + cell / 2) / cell;
                if (cells >= 2)
                    for (int n = cells, at = end; n > 0;) {
                        const int k = std::min(n, kMaxRun);
                        const int w = k == n ? first.x - at : k * room / cells;
                        std::string run;
                        append_code(run, std::uint8_t(k));
                        show(s, 'B', run, at, first.y, w, first.height, height_pt, state);
                        at += w;
                        n -= k;
                    }
            }
            std::size_t j = i;
            std::string run;
            if (is_blank(first)) {
                // A run of blanks: one is left to the room it leaves, more
                // go as one character.
                int width = 0;
                for (; j < text.size() && j - i < std::size_t(kMaxRun) && is_blank(text[j]) &&
                       same_line(text[j], first) && text[j].x == first.x + width;
                     ++j)
                    width += text[j].width;
                if (j - i == 1) {
                    append_code(run, first.code);
                    show(s, 'F', run, first.x, first.y, first.width, first.height, height_pt,
                         state);
                } else {
                    append_code(run, std::uint8_t(j - i));
                    show(s, 'B', run, first.x, first.y, width, first.height, height_pt, state);
                }
            } else {
                for (; j < text.size(); ++j) {
                    const TextMark& t = text[j];
                    if (j > i && (!same_line(t, first) || t.width != first.width ||
                                  t.x != text[j - 1].x + text[j - 1].width || is_blank(t) ||
                                  t.national != first.national))
                        break;
                    append_code(run, t.code);
                }
                show(s, first.national ? 'N' : 'F', run, first.x, first.y, first.width,
                     first.height, height_pt, state);
            }
            prev = &text[j - 1];
            i = j;
        }
        s += "ET\n";
    }

    // The marks in the order given, with the blanks that tell nothing left
    // out: those after a line's last character, on lines of blanks alone (a
    // pass's margin sent as blanks), and those that lie on another mark of
    // their line (the same margin printed again, or marked both by the
    // printer and by the program that sent it).
    static std::vector<TextMark> telling_marks(const std::vector<TextMark>& marks) {
        std::vector<std::size_t> order;
        order.reserve(marks.size());
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (marks[i].width > 0 && marks[i].height > 0) order.push_back(i);
        // Line by line, each from left to right.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t ia, std::size_t ib) {
            const TextMark &a = marks[ia], &b = marks[ib];
            if (a.y != b.y) return a.y < b.y;
            if (a.height != b.height) return a.height < b.height;
            return a.x < b.x;
        });
        std::vector<bool> keep(marks.size(), false);
        std::vector<std::size_t> line;  // kept marks of the line, left to right
        for (std::size_t i = 0; i < order.size();) {
            const TextMark& head = marks[order[i]];
            line.clear();
            int end = 0;  // of the marks kept on the line [1/720 in]
            for (; i < order.size() && marks[order[i]].y == head.y &&
                   marks[order[i]].height == head.height;
                 ++i) {
                const TextMark& t = marks[order[i]];
                if (!line.empty() && t.x < end) {
                    if (is_blank(t)) continue;
                    while (!line.empty() && is_blank(marks[line.back()]) &&
                           marks[line.back()].x + marks[line.back()].width > t.x)
                        line.pop_back();
                }
                line.push_back(order[i]);
                end = std::max(end, t.x + t.width);
            }
            while (!line.empty() && is_blank(marks[line.back()])) line.pop_back();
            for (std::size_t k : line) keep[k] = true;
        }
        std::vector<TextMark> out;
        out.reserve(marks.size());
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (keep[i]) out.push_back(marks[i]);
        return out;
    }

    // Code n of the blank font: n blanks.
    static std::string blanks_cmap() {
        std::string s =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
        for (int start = 1; start <= kMaxRun; start += 100) {
            const int end = std::min(kMaxRun + 1, start + 100);
            s += std::to_string(end - start) + " beginbfchar\n";
            for (int c = start; c < end; ++c) {
                char code[16];  // room for any int the format can take
                std::snprintf(code, sizeof code, "<%02X> <", c);
                s += code;
                for (int k = 0; k < c; ++k) s += "0020";
                s += ">\n";
            }
            s += "endbfchar\n";
        }
        return s + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    }

    // A font of the invisible text layer: 256 empty glyphs half an em wide,
    // read through the map `to_unicode`.
    static std::string text_font(int to_unicode) {
        return "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000]"
               " /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 0 /LastChar 255 /Widths [" +
               repeat_text("500 ", 256) + "] /Encoding " + ref(kEncoding) + " /CharProcs " +
               ref(kCharProcs) + " /Resources << >> /ToUnicode " + ref(to_unicode) +
               " /FontDescriptor " + ref(kDescriptor) + " >>";
    }

    // The letters of the international sets, in a font of their own that a
    // file holds only when a page uses it (so that other files stay as
    // they are): their code page 437 codes, and codes 1 to 4 for the four
    // that code page lacks.
    void add_national_font() {
        national_font_ = next_++;
        const int unicode = next_++;
        object(national_font_, text_font(unicode));
        std::string s =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
        std::string chars;
        int count = 0;
        for (int c = 1; c < 256; ++c)
            if (const char32_t u = national_text_unicode(std::uint8_t(c))) {
                char line[24];
                std::snprintf(line, sizeof line, "<%02X> <%04X>\n", c, unsigned(u));
                chars += line;
                // A bfchar block holds at most 100 codes.
                if (++count == 100) {
                    s += "100 beginbfchar\n" + chars + "endbfchar\n";
                    chars.clear();
                    count = 0;
                }
            }
        if (count) s += std::to_string(count) + " beginbfchar\n" + chars + "endbfchar\n";
        stream_object(unicode, "",
                      s + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
    }

    static std::string to_unicode_cmap(const vls::CodePage& code_page) {
        std::string s =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
        for (int start = 1; start < 256; start += 100) {
            const int end = std::min(256, start + 100);
            s += std::to_string(end - start) + " beginbfchar\n";
            for (int c = start; c < end; ++c) {
                // A code the code page leaves undefined prints the fonts'
                // question mark.
                char32_t u = vls::code_page_to_unicode(code_page, std::uint8_t(c));
                char line[24];
                std::snprintf(line, sizeof line, "<%02X> <%04X>\n", c, unsigned(u ? u : '?'));
                s += line;
            }
            s += "endbfchar\n";
        }
        return s + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    }

    void begin_object(int obj) {
        if (std::size_t(obj) >= offsets_.size()) {
            offsets_.resize(std::size_t(obj) + 1, 0);
            in_stream_.resize(offsets_.size(), {0, 0});
        }
        offsets_[std::size_t(obj)] = offset_;
        out(std::to_string(obj) + " 0 obj\n");
    }
    void object(int obj, const std::string& body) {
        begin_object(obj);
        out(body + "\nendobj\n");
    }
    void stream_object(int obj, const std::string& dict, const std::string& data) {
        begin_object(obj);
        out("<< " + dict + "/Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
            "\nendstream\nendobj\n");
    }
    // An object other than a stream, to be packed with others into an
    // object stream: dictionaries of fonts are most of a small file.
    void packed_dict(int obj, const std::string& body) {
        dicts_.emplace_back(obj, body);
        dict_bytes_ += body.size();
        if (dict_bytes_ > kMaxDictBytes) flush_dicts();
    }
    void flush_dicts() {
        if (dicts_.empty()) return;
        const int stream = next_++;
        std::string head, bodies;
        for (std::size_t i = 0; i < dicts_.size(); ++i) {
            const auto& [obj, body] = dicts_[i];
            head += std::to_string(obj) + " " + std::to_string(bodies.size()) + " ";
            bodies += body + "\n";
            if (std::size_t(obj) >= offsets_.size()) {
                offsets_.resize(std::size_t(obj) + 1, 0);
                in_stream_.resize(offsets_.size(), {0, 0});
            }
            in_stream_[std::size_t(obj)] = {stream, int(i)};
        }
        const std::string data = head + bodies;
        std::vector<std::uint8_t> z;
        DeflateStream deflate(Effort::smallest);
        if (!deflate.add(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), z, true))
            failed_ = true;
        stream_object(stream,
                      "/Type /ObjStm /N " + std::to_string(dicts_.size()) + " /First " +
                          std::to_string(head.size()) + " /Filter /FlateDecode ",
                      std::string(z.begin(), z.end()));
        dicts_.clear();
        dict_bytes_ = 0;
    }

    // A stream Flate-compressed, where that makes it smaller.
    void packed_object(int obj, const std::string& dict, const std::string& data) {
        std::vector<std::uint8_t> z;
        DeflateStream deflate(Effort::smallest);
        if (!deflate.add(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), z, true))
            failed_ = true;
        if (z.size() + 20 < data.size())
            stream_object(obj, dict + "/Filter /FlateDecode ", std::string(z.begin(), z.end()));
        else
            stream_object(obj, dict, data);
    }
    void out(const std::string& s) { out(s.data(), s.size()); }
    void out(const void* data, std::size_t n) {
        if (failed_) return;
        if (std::fwrite(data, 1, n, file_) != n) {
            failed_ = true;
            errno_ = errno;
        }
        offset_ += long(n);
    }
    std::string write_error() const {
        return "cannot write " + path_ + ": " + std::strerror(errno_ ? errno_ : EIO);
    }

    std::string path_;
    std::FILE* file_;
    PdfImages images_;
    long offset_ = 0;
    std::vector<long> offsets_;  // of each object, by number
    // Of each object packed in an object stream: the stream and its index.
    std::vector<std::pair<int, int>> in_stream_;
    std::vector<std::pair<int, std::string>> dicts_;  // to be packed
    std::size_t dict_bytes_ = 0;
    static constexpr std::size_t kMaxDictBytes = 256 << 10;
    std::vector<int> pages_;  // page objects
    int next_ = kFirstPage;
    int national_font_ = 0;  // the national font's object, once written
    bool failed_ = false;
    int errno_ = 0;

    // The fonts of symbols, 256 glyphs each, and the shapes they draw.
    struct Known {
        Bitmap shape;
        int glyph;
        int next;  // the next shape of the same hash, or -1
    };
    static constexpr int kInlineUses = 16;
    static constexpr std::size_t kMaxKnown = 16384;
    static constexpr std::size_t kMaxKnownBytes = 8 << 20;
    std::unordered_map<std::uint64_t, int> glyph_by_hash_;  // its first shape in known_
    std::vector<Known> known_;
    std::size_t known_bytes_ = 0;
    std::vector<int> fonts_;  // object of each font
    int font_glyphs_ = 0;     // of the last font, while it is open
    std::vector<int> font_widths_, font_procs_;
    int font_w_ = 0, font_h_ = 0;
};

}  // namespace

bool make_page_writer_accepts(const std::string& path) {
    return ends_with(path, ".png") || ends_with(path, ".pdf");
}

bool is_png_path(const std::string& path) {
    return ends_with(path, ".png");
}

std::string png_page_path(const std::string& path, long n) {
    return path.substr(0, path.size() - 4) + "-" + std::to_string(n) + path.substr(path.size() - 4);
}

std::unique_ptr<PageWriter> make_page_writer(const std::string& path, OutputGuard& guard,
                                             std::string* error, PdfImages images,
                                             const vls::CodePage& code_page) {
    if (is_png_path(path)) return std::make_unique<PngWriter>(path, guard);
    if (!ends_with(path, ".pdf")) {
        *error = "the output must end in .pdf or .png: " + path;
        return nullptr;
    }
    std::FILE* f = guard.open(path, error);
    if (!f) return nullptr;
    return std::make_unique<PdfWriter>(path, f, images, code_page);
}

std::unique_ptr<PageWriter> make_page_writer(const std::string& path, std::string* error,
                                             PdfImages images, const vls::CodePage& code_page) {
    auto own = std::make_unique<OutputGuard>();
    if (is_png_path(path)) return std::make_unique<PngWriter>(path, std::move(own));
    return make_page_writer(path, *own, error, images, code_page);  // a PDF is one file
}

}  // namespace vls::escpview
