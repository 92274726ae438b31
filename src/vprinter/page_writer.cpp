#include "vprinter/page_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <utility>

#include "base/cp437.h"
#include "vprinter/png_file.h"

namespace vls::printer {

namespace {

bool ends_with(std::string s, const char* tail) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::size_t n = std::strlen(tail);
    return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

// A cairo surface over the image's pixels (which must outlive it).
cairo_surface_t* surface_of(const PageImage& image) {
    auto* data = const_cast<unsigned char*>(image.data.data());
    return cairo_image_surface_create_for_data(data,
                                               image.colour ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_A8,
                                               image.width, image.height, image.stride);
}

class PngWriter : public PageWriter {
  public:
    explicit PngWriter(std::string path) : path_(std::move(path)) {}

    bool write(PageImage image, double, double, const std::vector<TextMark>&,
               std::string* error) override {
        ++pages_;
        // The first page waits: its name depends on whether a second follows.
        if (pages_ == 1) {
            first_ = std::move(image);
            return true;
        }
        if (pages_ == 2) {
            const bool ok = put(*first_, numbered(1), error);
            first_.reset();
            if (!ok) return false;
        }
        return put(image, numbered(pages_), error);
    }

    bool close(std::vector<std::string>* files, std::string* error) override {
        if (first_ && !put(*first_, path_, error)) return false;
        first_.reset();
        *files = written_;
        return !failed_;
    }

  private:
    std::string numbered(int n) const {
        return path_.substr(0, path_.size() - 4) + "-" + std::to_string(n) +
               path_.substr(path_.size() - 4);
    }
    bool put(const PageImage& image, const std::string& name, std::string* error) {
        if (!write_png_file(image, name, error)) return failed_ = true, false;
        written_.push_back(name);
        return true;
    }

    std::string path_;
    int pages_ = 0;
    bool failed_ = false;
    std::optional<PageImage> first_;
    std::vector<std::string> written_;
};

class PdfWriter : public PageWriter {
  public:
    PdfWriter(std::string path, cairo_surface_t* surface) : path_(std::move(path)), pdf_(surface) {}
    ~PdfWriter() override {
        if (pdf_) cairo_surface_destroy(pdf_);
        if (font_) cairo_font_face_destroy(font_);
    }

    bool write(PageImage image, double dpi_x, double dpi_y, const std::vector<TextMark>& text,
               std::string* error) override {
        const double w = image.width * 72.0 / dpi_x, h = image.height * 72.0 / dpi_y;
        cairo_pdf_surface_set_size(pdf_, w, h);
        // PDF images are grey or colour, not alpha: grey pages go in as RGB,
        // which cairo stores as a grey image again.
        PageImage rgb;
        const PageImage* src = &image;
        if (!image.colour) {
            rgb.width = image.width;
            rgb.height = image.height;
            rgb.stride = image.width * 4;
            rgb.colour = true;
            rgb.data.resize(std::size_t(rgb.stride) * rgb.height);
            for (int y = 0; y < image.height; ++y) {
                const std::uint8_t* in = image.data.data() + std::size_t(y) * image.stride;
                std::uint32_t* out =
                    reinterpret_cast<std::uint32_t*>(rgb.data.data() + std::size_t(y) * rgb.stride);
                for (int x = 0; x < image.width; ++x) out[x] = 0xFF000000u | in[x] * 0x010101u;
            }
            src = &rgb;
        }
        cairo_surface_t* img = surface_of(*src);
        cairo_t* cr = cairo_create(pdf_);
        write_text(cr, text);
        cairo_scale(cr, 72.0 / dpi_x, 72.0 / dpi_y);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_paint(cr);
        cairo_show_page(cr);
        const cairo_status_t status = cairo_status(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(img);
        ++pages_;
        if (status == CAIRO_STATUS_SUCCESS) return true;
        *error = "cannot write " + path_ + ": " + cairo_status_to_string(status);
        return false;
    }

    bool close(std::vector<std::string>* files, std::string* error) override {
        cairo_surface_finish(pdf_);
        const cairo_status_t status = cairo_surface_status(pdf_);
        cairo_surface_destroy(pdf_);
        pdf_ = nullptr;
        if (status != CAIRO_STATUS_SUCCESS) {
            *error = "cannot write " + path_ + ": " + cairo_status_to_string(status);
            return false;
        }
        *files = {path_};
        return true;
    }

  private:
    // The characters as text under the page image, which hides them: viewers
    // find and copy the text, and the page looks as printed. Runs of
    // characters side by side become one string.
    // The font is one of our own, each glyph one em wide and a speck of ink
    // (cairo leaves out text that draws nothing): no system font is looked
    // up or embedded, and the image covers the specks.
    void write_text(cairo_t* cr, const std::vector<TextMark>& text) {
        if (text.empty()) return;
        if (!font_) font_ = make_blank_font();
        cairo_save(cr);
        cairo_set_font_face(cr, font_);
        for (std::size_t i = 0; i < text.size();) {
            const TextMark& first = text[i];
            std::string run;
            std::size_t j = i;
            for (; j < text.size(); ++j) {
                const TextMark& t = text[j];
                if (j > i && (t.y != first.y || t.width != first.width ||
                              t.height != first.height || t.x != text[j - 1].x + text[j - 1].width))
                    break;
                {
                    char utf8[4];
                    run.append(utf8, vls::encode_utf8(vls::cp437_to_unicode(t.code), utf8));
                }
            }
            // One em is the cell: as wide as the advance and as high as the
            // cell, so that characters of one line share one text height
            // however wide each is (readers join letters into words by it).
            cairo_matrix_t em;
            cairo_matrix_init_scale(&em, first.width / 10.0, first.height / 3.0);
            cairo_set_font_matrix(cr, &em);
            cairo_move_to(cr, first.x / 10.0, (first.y + first.height * 0.75) / 3.0);
            cairo_show_text(cr, run.c_str());
            i = j;
        }
        cairo_restore(cr);
    }

    static cairo_font_face_t* make_blank_font() {
        cairo_font_face_t* face = cairo_user_font_face_create();
        cairo_user_font_face_set_init_func(
            face, [](cairo_scaled_font_t*, cairo_t*, cairo_font_extents_t* e) {
                e->ascent = 0.75;
                e->descent = 0.25;
                e->height = 1.0;
                e->max_x_advance = 1.0;
                e->max_y_advance = 0.0;
                return CAIRO_STATUS_SUCCESS;
            });
        cairo_user_font_face_set_unicode_to_glyph_func(
            face, [](cairo_scaled_font_t*, unsigned long unicode, unsigned long* glyph) {
                *glyph = unicode;
                return CAIRO_STATUS_SUCCESS;
            });
        cairo_user_font_face_set_render_glyph_func(
            face, [](cairo_scaled_font_t*, unsigned long, cairo_t* cr, cairo_text_extents_t* e) {
                cairo_rectangle(cr, 0.0, -0.01, 0.01, 0.01);
                cairo_fill(cr);
                e->x_advance = 1.0;
                return CAIRO_STATUS_SUCCESS;
            });
        return face;
    }

    std::string path_;
    cairo_surface_t* pdf_;
    cairo_font_face_t* font_ = nullptr;
    int pages_ = 0;
};

}  // namespace

std::unique_ptr<PageWriter> make_page_writer(const std::string& path, std::string* error) {
    if (ends_with(path, ".png")) return std::make_unique<PngWriter>(path);
    if (!ends_with(path, ".pdf")) {
        *error = "the output must end in .pdf or .png: " + path;
        return nullptr;
    }
    cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), 612, 792);
    const cairo_status_t status = cairo_surface_status(pdf);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pdf);
        *error = "cannot create " + path + ": " + cairo_status_to_string(status);
        return nullptr;
    }
    // A fixed date keeps the bytes the same from run to run.
    cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATE_DATE, "2000-01-01T00:00:00Z");
    cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATOR, "escpview");
    return std::make_unique<PdfWriter>(path, pdf);
}

}  // namespace vls::printer
