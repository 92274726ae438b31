#include "escpview/png_file.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "escpview/deflate.h"
#include "escpview/png_failure.h"

namespace vls::escpview {

namespace {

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

void no_flush(png_structp) {}

// Row y of the image as PNG stores it, without the filter byte: grey bytes
// or R, G, B bytes, as the image holds them.
const png_byte* png_row(const PageImage& image, int y) {
    return image.data.data() + std::size_t(y) * image.stride;
}

bool uses_fast_deflate(const PngOptions& options) {
    return options.fast_deflate && options.filter == PngFilter::kNone;
}

// The image data of the file (the contents of its IDAT chunks): each row
// after a filter byte of 0 (none), compressed by ISA-L, in blocks of rows
// so that the compressor is called a few times a page.
bool deflate_rows(const PageImage& image, std::vector<std::uint8_t>* out, PngFailure* failure) {
    try {
        const std::size_t n = std::size_t(image.width) * (image.colour ? 3 : 1) + 1;
        const int block = int(std::max<std::size_t>(1, (std::size_t(1) << 18) / n));
        std::vector<png_byte> rows(n * std::size_t(block));
        DeflateStream z;
        for (int y0 = 0; y0 < image.height || y0 == 0; y0 += block) {
            const int y1 = std::min(image.height, y0 + block);
            std::size_t used = 0;
            for (int y = y0; y < y1; ++y, used += n) {
                rows[used] = 0;
                std::memcpy(&rows[used + 1], png_row(image, y), n - 1);
            }
            if (!z.add(rows.data(), used, *out, y1 >= image.height)) {
                std::snprintf(failure->message, sizeof failure->message, "cannot compress");
                return false;
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        std::snprintf(failure->message, sizeof failure->message, "out of memory");
        return false;
    }
}

// `idat` holds the compressed image when it was made beforehand
// (deflate_rows); libpng then frames it in chunks.
bool encode(std::FILE* file, std::vector<std::uint8_t>* bytes, const PageImage& image,
            const PngOptions& options, const std::vector<std::uint8_t>* idat, PngFailure* failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, on_png_error, on_png_warning);
    if (!png)
        return std::snprintf(failure->message, sizeof failure->message, "out of memory"), false;
    png_infop info = png_create_info_struct(png);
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
    if (options.runs) png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filter_flag(options.filter));
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 image.colour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (options.dpi_x > 0 && options.dpi_y > 0)
        png_set_pHYs(png, info, png_uint_32(options.dpi_x / 0.0254 + 0.5),
                     png_uint_32(options.dpi_y / 0.0254 + 0.5), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    if (idat) {
        static constexpr png_byte kIdat[5] = "IDAT", kIend[5] = "IEND";
        constexpr std::size_t kChunk = std::size_t(1) << 20;
        for (std::size_t at = 0; at < idat->size(); at += kChunk)
            png_write_chunk(png, kIdat, idat->data() + at, std::min(kChunk, idat->size() - at));
        png_write_chunk(png, kIend, nullptr, 0);
    } else {
        for (int y = 0; y < image.height; ++y) png_write_row(png, png_row(image, y));
        png_write_end(png, info);
    }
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
    PngFailure failure{};
    std::vector<std::uint8_t> idat;
    const bool fast = uses_fast_deflate(options);
    bool ok = (!fast || deflate_rows(image, &idat, &failure)) &&
              encode(file, nullptr, image, options, fast ? &idat : nullptr, &failure);
    if (!ok) {
        std::fclose(file);
    } else if (std::fflush(file) != 0 || std::ferror(file)) {
        std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
        std::fclose(file);
        ok = false;
    } else if (std::fclose(file) != 0) {
        std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
        ok = false;
    }
    if (ok) return true;
    *error = "cannot write " + path + ": " + failure.message;
    return false;
}

bool encode_png(const PageImage& image, std::vector<std::uint8_t>* bytes, std::string* error,
                const PngOptions& options) {
    bytes->clear();
    PngFailure failure{};
    std::vector<std::uint8_t> idat;
    const bool fast = uses_fast_deflate(options);
    if ((!fast || deflate_rows(image, &idat, &failure)) &&
        encode(nullptr, bytes, image, options, fast ? &idat : nullptr, &failure))
        return true;
    *error = failure.message;
    return false;
}

}  // namespace vls::escpview
