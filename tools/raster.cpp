#include "raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace vlsfont {

struct Face::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool unicode = true;
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

// A rendered glyph before it is put into a cell: ink relative to the pen.
struct Ink {
    int advance = 0;            // [dots]
    int left = 0, top = 0;      // column of the first bitmap column, dot rows above the baseline
    int width = 0, height = 0;  // of the bitmap
    std::vector<std::vector<bool>> dots;  // [row][column]
};

bool raster(FT_Face face, FT_UInt index, const FaceOptions& o, double hscale, Ink& ink) {
    if (FT_IS_SCALABLE(face)) {
        FT_UInt hres = static_cast<FT_UInt>(std::lround(240.0 * hscale));
        if (FT_Set_Char_Size(face, 0, std::lround(o.size * 64), hres, 216)) return false;
    }
    FT_Int32 load = FT_LOAD_TARGET_MONO;
    if (o.hinting == Hinting::automatic) load |= FT_LOAD_FORCE_AUTOHINT;
    if (o.hinting == Hinting::none) load = FT_LOAD_NO_HINTING | FT_LOAD_MONOCHROME;
    if (FT_Load_Glyph(face, index, load)) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && o.thin) {
        // A printed dot is wider than its pitch: take about one dot off each
        // stroke across and 0.8 down, keeping the glyph where it was.
        FT_Outline_EmboldenXY(&slot->outline, -64, -51);
        FT_Outline_Translate(&slot->outline, 32, 26);
    }
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && o.embolden != 0) {
        // Heavier strokes, grown on both sides and kept in place.
        const FT_Pos d = std::lround(o.embolden * 64);
        FT_Outline_EmboldenXY(&slot->outline, d, d);
        FT_Outline_Translate(&slot->outline, -d / 2, -d / 2);
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO))
        return false;
    const FT_Bitmap& bm = slot->bitmap;
    int rep = std::max(1, o.repeat);
    ink.advance = static_cast<int>((slot->advance.x + 32) >> 6) * rep;
    ink.left = slot->bitmap_left * rep;
    ink.top = slot->bitmap_top;
    ink.width = static_cast<int>(bm.width) * rep;
    ink.height = static_cast<int>(bm.rows);
    ink.dots.assign(static_cast<std::size_t>(ink.height), std::vector<bool>(ink.width, false));
    for (int r = 0; r < ink.height; ++r) {
        const unsigned char* row = bm.buffer + static_cast<long>(r) * bm.pitch;
        for (unsigned c = 0; c < bm.width; ++c) {
            bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] >> (7 - (c & 7)) & 1)
                                                          : row[c] >= 128;
            for (int k = 0; k < rep; ++k) ink.dots[r][c * rep + k] = on;
        }
    }
    return true;
}

// Ink column range [first, last] of the bitmap, or first > last when empty.
void ink_columns(const Ink& ink, int& first, int& last) {
    first = ink.width, last = -1;
    for (const auto& row : ink.dots)
        for (int c = 0; c < ink.width; ++c)
            if (row[c]) first = std::min(first, c), last = std::max(last, c);
}

// The cell width and the column shift of the ink for a rendered glyph: the
// advance with the ink at its side bearing; overhanging ink (italics, scripts)
// moves inside the advance where it fits, else the width grows to the ink.
void fit(const Ink& ink, int& width, int& shift) {
    int first, last;
    ink_columns(ink, first, last);
    width = std::max(1, ink.advance);
    shift = 0;
    if (first > last) return;
    int l = ink.left + first, r = ink.left + last + 1;  // ink columns [l, r)
    if (l < 0) shift = -l;
    if (r + shift > width) {
        int over = r + shift - width;
        if (shift == 0 && l - over >= 0)
            shift = -over;
        else
            width = r + shift;
    }
}

}  // namespace

Face::Face(const FaceOptions& options, std::unique_ptr<Impl> impl)
    : options_(options), impl_(std::move(impl)) {}
Face::~Face() = default;

bool Face::unicode() const {
    return impl_->unicode;
}

std::unique_ptr<Face> Face::open(const FaceOptions& options, std::string* error) {
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library)) {
        if (error) *error = "FreeType does not start";
        return nullptr;
    }
    if (FT_New_Face(impl->library, options.path.c_str(), 0, &impl->face)) {
        if (error) *error = options.path + ": not a font FreeType can open";
        return nullptr;
    }
    if (!FT_IS_SCALABLE(impl->face)) {
        if (impl->face->num_fixed_sizes < 1 || FT_Select_Size(impl->face, 0)) {
            if (error) *error = options.path + ": bitmap font without a size";
            return nullptr;
        }
    }
    // Fonts without a Unicode map (a BDF in code page 437) are read by their
    // own codes.
    if (FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE) != 0) {
        impl->unicode = false;
        if (impl->face->num_charmaps > 0) FT_Set_Charmap(impl->face, impl->face->charmaps[0]);
    }
    return std::unique_ptr<Face>(new Face(options, std::move(impl)));
}

std::optional<CellGlyph> Face::render(char32_t u, std::string* note) const {
    std::optional<CellGlyph> g = render_with(u, options_, note);
    if (g && !g->has_ink() && options_.thin) {
        // Thinning can take all of a small mark (a script's full stop).
        FaceOptions unthinned = options_;
        unthinned.thin = false;
        std::optional<CellGlyph> thick = render_with(u, unthinned, note);
        if (thick && thick->has_ink()) {
            if (note) *note = "not thinned" + (note->empty() ? "" : ", " + *note);
            return thick;
        }
    }
    return g;
}

std::optional<CellGlyph> Face::render_with(char32_t u, const FaceOptions& o,
                                           std::string* note) const {
    FT_Face face = impl_->face;
    FT_UInt index = FT_Get_Char_Index(face, u);
    if (index == 0) return std::nullopt;
    Ink ink;
    double hscale = o.hscale;
    if (!raster(face, index, o, hscale, ink)) return std::nullopt;
    int width, shift;
    fit(ink, width, shift);
    // A fixed-pitch design centres the ink in its cell: only the ink has to
    // fit, not the source's advance.
    auto wide = [&] {
        if (o.cell == 0) return width;
        int first, last;
        ink_columns(ink, first, last);
        return std::max(1, last - first + 1);
    };
    auto ink_wide = [&] {
        int first, last;
        ink_columns(ink, first, last);
        return std::max(1, last - first + 1);
    };
    // The squeeze a glyph needs to fit its width and its ink limit (1: none).
    auto fits = [&] {
        double f = std::min(1.0, static_cast<double>(o.max_width) / wide());
        if (o.max_ink > 0) f = std::min(f, static_cast<double>(o.max_ink) / ink_wide());
        return f;
    };
    // Squeeze a glyph wider than its cell: render it narrower until it fits.
    for (int round = 0; fits() < 1 && round < 6 && FT_IS_SCALABLE(face); ++round) {
        hscale *= fits() * (round ? 0.97 : 1.0);
        if (!raster(face, index, o, hscale, ink)) return std::nullopt;
        fit(ink, width, shift);
        if (note)
            *note = "squeezed to " +
                    std::to_string(static_cast<int>(std::lround(100 * hscale / o.hscale))) + "%";
    }
    if (width > kMaxWidth) {
        if (note) *note = "cut to 32 columns";
        width = kMaxWidth;
    }
    CellGlyph g;
    g.width = width;
    int clipped = 0;
    for (int r = 0; r < ink.height; ++r)
        for (int c = 0; c < ink.width; ++c) {
            if (!ink.dots[r][c]) continue;
            int x = ink.left + c + shift, y = kBaseline - ink.top + r + o.shift;
            if (x < 0 || x >= width || y < 0 || y >= kLineDots)
                ++clipped;
            else
                g.set(x, y);
        }
    if (o.trim && g.has_ink()) {
        // Fixed-pitch cells centre the ink; proportional spacing adds the gap.
        std::uint32_t all = 0;
        for (auto r : g.rows) all |= r;
        int first = __builtin_ctz(all), last = 31 - __builtin_clz(all);
        for (auto& r : g.rows) r >>= first;
        g.width = last - first + 1;
        g.gap = true;
    }
    if (o.cell > 0 && g.has_ink()) {
        // One width for every glyph, so that the cell (single or double
        // width) places each the same; the ink centred in it, the odd column
        // to the right.
        std::uint32_t all = 0;
        for (auto r : g.rows) all |= r;
        int first = __builtin_ctz(all), last = 31 - __builtin_clz(all);
        int inked = last - first + 1, cell = std::max(o.cell, inked);
        int left = (cell - inked) / 2;
        for (auto& r : g.rows) r = r >> first << left;
        g.width = cell;
        g.gap = o.trim;  // trimmed and at least the cell: proportional spacing adds the gap
    }
    if (clipped && note)
        *note += (note->empty() ? "" : ", ") + std::to_string(clipped) + " dots off the line";
    return g;
}

}  // namespace vlsfont
