// Whole pages through the printing core: input bytes in, printer bytes out.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_platform.h"
#include "devices/devices.h"
#include "fonts/font_builder.h"
#include "fonts/font_loader.h"
#include "formatter/dispatch.h"
#include "job/run.h"
#include "render/placement.h"

namespace vls {
namespace {

// A text face as the shipped fonts lay it out: glyphs of 8 to 20 columns on
// the three interleaved rows 12 to 14, with some ink in every column.
std::vector<u8> text_font(unsigned seed) {
    std::mt19937 rng(seed);
    FontBuilder b;
    for (int c = 33; c < 256; ++c) {
        int w = 8 + static_cast<int>(rng() % 13);
        Glyph g{w, true, {}};
        for (int k = 0; k < 3; ++k) {
            GlyphStrip s{k, std::vector<u8>(w)};
            for (u8& col : s.columns) col = static_cast<u8>(rng() | 0x10);
            g.strips.push_back(s);
        }
        b.set(static_cast<u8>(c), g);
    }
    b.set(' ', Glyph{12, true, {GlyphStrip{0, std::vector<u8>(12, 0)}}});
    return b.build();
}

// 66 lines of 78 characters: words of 2 to 9 letters between blanks. With
// `font_change`, every word begins with a font digit command, alternating
// between fonts 1 and 2.
std::string page_text(bool font_change) {
    std::mt19937 rng(7);
    std::string page;
    for (int line = 0; line < 66; ++line) {
        std::string text;
        while (true) {
            int len = 2 + static_cast<int>(rng() % 8);
            if (static_cast<int>(text.size()) + len + 1 > 78) break;
            if (!text.empty()) text += ' ';
            for (int i = 0; i < len; ++i) text += static_cast<char>('a' + rng() % 26);
        }
        text.resize(78, '.');
        if (font_change) {
            // Insert the commands in front of each word.
            std::string with;
            int n = 0;
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (i == 0 || text[i - 1] == ' ') with += (n++ % 2) ? "\\2" : "\\1";
                with += text[i];
            }
            text = with;
        }
        page += text + "\r\n";
    }
    return page;
}

// The job driver's work on the input: CR dropped, bytes translated, lines
// assembled and handed to the line dispatch.
void print_input(Run& run, const std::string& input) {
    const u8* table = char_translation_table();
    std::array<u8, 252> line{};
    int pos = 1;
    for (char ch : input) {
        u8 c = table[static_cast<u8>(ch)];
        if (c == '\r' || c == 0) continue;
        line[pos++] = c;
        if (c == '\n' || pos == 250) {
            line[pos] = 0;
            dispatch_line(run, line);
            pos = 1;
        }
    }
}

void run_pages(benchmark::State& state, bool font_change) {
    BenchPlatform platform;
    platform.files["FONT1"] = text_font(1);
    platform.files["FONT2"] = text_font(2);
    const std::string page = page_text(font_change) + "\f";
    auto run = std::make_unique<Run>(platform);
    if (load_font(*run, '1', ' ') != 0) state.SkipWithError("font");
    reset_line(*run);
    run->options.quality = 2;
    platform.opens = 0;
    for (auto _ : state) {
        print_input(*run, page);
        if (run->line_ok == 0) state.SkipWithError("font failure");
    }
    state.SetItemsProcessed(state.iterations());  // pages
    state.SetBytesProcessed(static_cast<int64_t>(platform.printer_bytes));
    state.counters["font_loads_per_page"] =
        static_cast<double>(platform.opens) / static_cast<double>(state.iterations());
    state.counters["printer_bytes_per_page"] =
        static_cast<double>(platform.printer_bytes) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(platform.sink_byte(0));
}

void BM_PageOneFont(benchmark::State& state) {
    run_pages(state, false);
}
void BM_PageFontChangeEveryWord(benchmark::State& state) {
    run_pages(state, true);
}

// The floor: copying as many bytes as one page sends to the printer.
void BM_CopyPageBytes(benchmark::State& state) {
    BenchPlatform platform;
    platform.files["FONT1"] = text_font(1);
    auto run = std::make_unique<Run>(platform);
    load_font(*run, '1', ' ');
    reset_line(*run);
    print_input(*run, page_text(false) + "\f");
    std::vector<u8> from(platform.printer_bytes, 0x5A), to(platform.printer_bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * from.size()));
}

BENCHMARK(BM_PageOneFont);
BENCHMARK(BM_PageFontChangeEveryWord);
BENCHMARK(BM_CopyPageBytes);

}  // namespace
}  // namespace vls

BENCHMARK_MAIN();
