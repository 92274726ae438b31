// libpng's error and warning handlers for the PNG reader and writer: an
// error is kept in a Failure (the error pointer given to libpng) and jumps
// back to the setjmp of the call; warnings are dropped.
#pragma once

#include <png.h>

#include <cstdio>

namespace vls::escpview {

struct PngFailure {
    char message[128];
};

inline void on_png_error(png_structp png, png_const_charp message) {
    auto* f = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(f->message, sizeof f->message, "%s", message);
    png_longjmp(png, 1);
}

inline void on_png_warning(png_structp, png_const_charp) {}

}  // namespace vls::escpview
