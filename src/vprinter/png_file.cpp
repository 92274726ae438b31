/*
 * Encodes page images as 8-bit grey or RGB PNGs with libpng, into a stdio stream or a byte vector.
 * The public functions all lead to encode(), which picks the destination by whether it gets a
 * file. write_png_file() only opens the path and hands the stream to write_png(), which closes it
 * whether or not encoding worked. The callers of encode() own the row buffer and the Failure, so
 * both outlast a longjmp out of libpng.
 */
#include "vprinter/png_file.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace vls::printer {

namespace {

// What libpng reports; its error handler jumps back to encode() with this set.
struct Failure {
    char message[128];
};

// libpng does not allow an error handler to return. The text is copied before the jump, since it
// may lie in a stack frame that the jump discards; snprintf cuts it to fit.
void on_error(png_structp png, png_const_charp message) {
    auto* f = static_cast<Failure*>(png_get_error_ptr(png));
    std::snprintf(f->message, sizeof f->message, "%s", message);
    png_longjmp(png, 1);
}

// With a null handler libpng would print warnings to stderr.
void on_warning(png_structp, png_const_charp) {}

int filter_flag(PngFilter f) {
    switch (f) {
        case PngFilter::kSub:
            return PNG_FILTER_SUB;
        case PngFilter::kUp:
            return PNG_FILTER_UP;
        case PngFilter::kNone:
            break;
    }
    return PNG_FILTER_NONE;
}

// The encoding proper. libpng reports errors by longjmp, so nothing here has
// a destructor: `row` is a buffer of one output row, made by the caller.
void append_bytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    // No exception may cross libpng's C frames: a failure goes by its longjmp.
    try {
        out->insert(out->end(), data, data + n);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

// A vector has nothing to flush, but a null function here would make libpng fall back on its own,
// which takes the io pointer for a FILE.
void no_flush(png_structp) {}

// Writes to `file`, or appends to `bytes` when `file` is null. `row` needs 3 bytes a pixel for a
// colour image; a grey one never touches it, so it may be null then.
bool encode(std::FILE* file, std::vector<std::uint8_t>* bytes, const PageImage& image,
            const PngOptions& options, png_bytep row, Failure* failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, on_error, on_warning);
    if (!png)
        return std::snprintf(failure->message, sizeof failure->message, "out of memory"), false;
    png_infop info = png_create_info_struct(png);
    // An error in any libpng call below lands here with a non-zero setjmp result. Both pointers
    // are set before setjmp and left alone until they are destroyed, so their values are still
    // defined after the jump.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (file) {
        png_init_io(png, file);
    } else {
        png_set_write_fn(png, bytes, append_bytes, no_flush);
    }
    png_set_compression_level(png, options.level);
    // Z_RLE looks only for repeats of the preceding byte, which is quicker than a full match
    // search.
    if (options.runs) png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filter_flag(options.filter));
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 image.colour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        // Rows start `stride` bytes apart; libpng reads just `width` bytes of a grey row, so
        // padding after them is ignored.
        const png_byte* in = image.data.data() + std::size_t(y) * image.stride;
        if (!image.colour) {
            png_write_row(png, in);
            continue;
        }
        // 32-bit xRGB words in the machine's byte order to R, G, B bytes.
        for (int x = 0; x < image.width; ++x) {
            std::uint32_t v;
            // memcpy makes no demand on the alignment of `in`. The word 0x00FF8001 gives the bytes
            // FF, 80, 01, and its top byte is dropped.
            std::memcpy(&v, in + 4 * std::size_t(x), 4);
            row[3 * x] = png_byte(v >> 16);
            row[3 * x + 1] = png_byte(v >> 8);
            row[3 * x + 2] = png_byte(v);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png_file(const PageImage& image, const std::string& path, std::string* error,
                    const PngOptions& options) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return write_png(file, path, image, error, options);
}

bool write_png(std::FILE* file, const std::string& path, const PageImage& image, std::string* error,
               const PngOptions& options) {
    std::vector<png_byte> row(image.colour ? std::size_t(image.width) * 3 : 0);
    Failure failure{};
    bool ok = encode(file, nullptr, image, options, row.data(), &failure);
    if (!ok) {
        // The stream is closed but its status is not looked at: the message from libpng is the one
        // to report.
        std::fclose(file);
    } else if (std::fflush(file) != 0 || std::ferror(file)) {
        // errno is read before fclose, which may change it.
        std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
        std::fclose(file);
        ok = false;
    } else if (std::fclose(file) != 0) {
        // Buffered data can fail as late as the close, so success is reported only after it.
        std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
        ok = false;
    }
    if (ok) return true;
    *error = "cannot write " + path + ": " + failure.message;
    return false;
}

bool encode_png(const PageImage& image, std::vector<std::uint8_t>* bytes, std::string* error,
                const PngOptions& options) {
    // The vector is emptied first, as append_bytes() only adds to it; after a failure it may hold
    // the beginning of a PNG.
    bytes->clear();
    std::vector<png_byte> row(image.colour ? std::size_t(image.width) * 3 : 0);
    Failure failure{};
    if (encode(nullptr, bytes, image, options, row.data(), &failure)) return true;
    *error = failure.message;
    return false;
}

}  // namespace vls::printer
