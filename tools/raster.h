// Rasterising the glyphs of an outline or bitmap font through FreeType onto
// the print line's dot grid: 240 dots per inch across, 216 down.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "cell_glyph.h"

namespace vlsfont {

// Whose hinting fits the outlines to the dot grid: the font's own, FreeType's
// automatic hinter, or none (the outline's own proportions, rounded to dots).
enum class Hinting { native, automatic, none };

struct FaceOptions {
    std::string path;
    double size = 9.0;    // [pt]
    double hscale = 1.0;  // horizontal scale (condensed variants)
    int shift = 0;        // dot rows to move the glyphs down from the common baseline
    int repeat = 1;       // bitmap fonts: dot columns per pixel column
    bool thin = true;     // thin outlines by about one dot before rendering
    int max_width = 24;   // squeeze glyphs wider than this [1/240 in]
    int max_ink = 0;      // and glyphs whose ink is wider than this (0: no such limit)
    bool trim = false;    // width = ink width, with the gap flag (fixed-pitch faces)
    int cell = 0;         // fixed-pitch design: every glyph this wide, its ink centred
    Hinting hinting = Hinting::native;
    double embolden = 0;  // strokes this many dots heavier across and down (after thinning)
    // A source for some characters only (--for): tried before the others for
    // them. `only` holds their codes in code page 437.
    bool limited = false;
    std::array<bool, 256> only{};
};

class Face {
  public:
    // Opens the face; nullptr with `error` set when FreeType cannot.
    static std::unique_ptr<Face> open(const FaceOptions& options, std::string* error);
    ~Face();
    // The glyph of a Unicode character, or nothing when the face lacks it.
    // `note` gets a remark when the glyph was squeezed or clipped.
    std::optional<CellGlyph> render(char32_t u, std::string* note) const;
    const FaceOptions& options() const { return options_; }
    // False for a font mapped by its own codes: render() then takes code page
    // 437 codes.
    bool unicode() const;

  private:
    struct Impl;
    Face(const FaceOptions& options, std::unique_ptr<Impl> impl);
    std::optional<CellGlyph> render_with(char32_t u, const FaceOptions& o, std::string* note) const;
    FaceOptions options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vlsfont
