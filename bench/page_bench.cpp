// Whole pages through the printing core: input bytes in, printer bytes out.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_platform.h"
#include "fonts/font_builder.h"
#include "fonts/font_loader.h"
#include "job/job.h"
#include "job/run.h"
#include "text_font.h"

namespace vls {
namespace {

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

constexpr int kPagesPerRun = 20;

// Font n as shipped in the source tree's fonts folder, or a generated text
// face when there is none.
std::vector<u8> shipped_font_or(int n) {
    std::ifstream in(std::string(VLS_FONTS_DIR) + "/FONT" + std::to_string(n), std::ios::binary);
    if (!in) return text_font(static_cast<unsigned>(n));
    return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

// Whole runs of the program on a document of kPagesPerRun pages, each
// ending with a form feed: start-up, reading the input byte by byte,
// dispatch, the interpreter, placement, rendering and the passes.
void run_pages(benchmark::State& state, bool font_change, bool font_cache = true) {
    BenchPlatform platform;
    platform.stamps = font_cache;
    platform.files["FONT1"] = shipped_font_or(1);
    platform.files["FONT2"] = shipped_font_or(2);
    const std::string page = page_text(font_change) + "\f";
    for (int i = 0; i < kPagesPerRun; ++i) platform.input += page;
    platform.opens = 0;
    for (auto _ : state) {
        auto run = std::make_unique<Run>(platform);
        if (run_job(*run) != 0) state.SkipWithError("run failed");
    }
    const double pages = static_cast<double>(state.iterations()) * kPagesPerRun;
    state.SetItemsProcessed(static_cast<int64_t>(pages));  // pages
    state.SetBytesProcessed(static_cast<int64_t>(platform.printer_bytes));
    state.counters["font_loads_per_page"] = static_cast<double>(platform.opens) / pages;
    state.counters["printer_bytes_per_page"] = static_cast<double>(platform.printer_bytes) / pages;
    benchmark::DoNotOptimize(platform.sink_byte(0));
}

void BM_PageOneFont(benchmark::State& state) {
    run_pages(state, false);
}
void BM_PageFontChangeEveryWord(benchmark::State& state) {
    run_pages(state, true);
}
// The same without reusing decoded fonts: every load reads and decodes the file.
void BM_PageFontChangeEveryWordUncached(benchmark::State& state) {
    run_pages(state, true, false);
}

// The floor: copying as many bytes as one page sends to the printer.
void BM_CopyPageBytes(benchmark::State& state) {
    BenchPlatform platform;
    platform.files["FONT1"] = shipped_font_or(1);
    platform.input = page_text(false) + "\f";
    Run run(platform);
    run_job(run);
    std::vector<u8> from(platform.printer_bytes, 0x5A), to(platform.printer_bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * from.size()));
}

BENCHMARK(BM_PageOneFont);
BENCHMARK(BM_PageFontChangeEveryWord);
BENCHMARK(BM_PageFontChangeEveryWordUncached);
BENCHMARK(BM_CopyPageBytes);

}  // namespace
}  // namespace vls

BENCHMARK_MAIN();
