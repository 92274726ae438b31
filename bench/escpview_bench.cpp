// Pages per second of the virtual printer at 360 dpi, to PNG and to PDF: a
// page of text (66 lines of 80 characters) and a page full of ESC Z rows
// (99 passes of 1920 columns, every pin firing where the head allows).
//
// These run in memory; bench/escpview_bench.sh measures the built escpview
// on real streams, as a user runs it. PDF images and PNG pages go through
// zlib's run-length strategy at level 1; the *PngEncode rows compare the
// PNG choices.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "escpview/png_file.h"
#include "escpview/preview.h"

namespace {

using vls::escpview::Preview;
using vls::escpview::PreviewOptions;

std::vector<std::uint8_t> text_page() {
    std::vector<std::uint8_t> b;
    const std::string line =
        "The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs. ";
    for (int i = 0; i < 66; ++i) {
        b.insert(b.end(), line.begin(), line.begin() + 80);
        b.push_back('\r');
        b.push_back('\n');
    }
    b.push_back('\f');
    return b;
}

std::vector<std::uint8_t> graphics_page() {
    std::vector<std::uint8_t> b = {0x1B, '3', 24};
    for (int row = 0; row < 99; ++row) {
        b.insert(b.end(), {'\r', 0x1B, 'Z', 0x80, 0x07});
        for (int c = 0; c < 1920; ++c) b.push_back(std::uint8_t(0x55 << (c & 1) | (c * 7 + row)));
        b.push_back('\n');
    }
    b.push_back('\f');
    return b;
}

// The last page the virtual printer makes of a stream, as dots.
struct PrintedPage : vls::escpview::PageSink {
    vls::escpview::DotPage dots{1, 1};
    int length = 0;  // [1/216 in]
    void page(const vls::escpview::DotPage& p, int, int l) override { dots = p, length = l; }
};

PrintedPage print(const std::vector<std::uint8_t>& bytes) {
    PrintedPage sink;
    vls::escpview::VirtualPrinter printer(sink);
    printer.feed(bytes.data(), bytes.size());
    printer.finish();
    return sink;
}

void run(benchmark::State& state, const std::vector<std::uint8_t>& page, const char* ext) {
    const std::string out =
        (std::filesystem::temp_directory_path() / (std::string("escpview_bench.") + ext)).string();
    PreviewOptions options;  // 360 dpi, letter
    for (auto _ : state) {
        std::string error;
        auto preview = Preview::open(out, options, &error);
        preview->feed(page.data(), page.size());
        if (!preview->finish(&error)) state.SkipWithError(error.c_str());
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove(out);
}

void BM_TextPagePng(benchmark::State& s) {
    run(s, text_page(), "png");
}
void BM_TextPagePdf(benchmark::State& s) {
    run(s, text_page(), "pdf");
}
void BM_GraphicsPagePng(benchmark::State& s) {
    run(s, graphics_page(), "png");
}
void BM_GraphicsPagePdf(benchmark::State& s) {
    run(s, graphics_page(), "pdf");
}

BENCHMARK(BM_TextPagePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextPagePdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GraphicsPagePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GraphicsPagePdf)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rendering alone (no encoding) of a page of graphics rows.
void BM_GraphicsPageRenderOnly(benchmark::State& state) {
    using namespace vls::escpview;
    const PrintedPage printed = print(graphics_page());
    for (auto _ : state) {
        const PageImage img =
            render_page(printed.dots, printed.length, kLetter.width, RenderOptions{});
        benchmark::DoNotOptimize(img.data.data());
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GraphicsPageRenderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// PNG encoding alone of a rendered page, by zlib level and row filter
// (0 none, 1 sub, 2 up); "bytes" is the file's size.
void encode(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    using namespace vls::escpview;
    const PrintedPage printed = print(bytes);
    const PageImage img = render_page(printed.dots, printed.length, kLetter.width, RenderOptions{});
    const std::string out =
        (std::filesystem::temp_directory_path() / "escpview_bench_encode.png").string();
    PngOptions png;
    png.level = int(state.range(0));
    png.filter = PngFilter(state.range(1));
    for (auto _ : state) {
        std::string error;
        if (!write_png_file(img, out, &error, png)) state.SkipWithError(error.c_str());
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(std::filesystem::file_size(out));
    std::filesystem::remove(out);
}

void BM_TextPagePngEncode(benchmark::State& s) {
    encode(s, text_page());
}
void BM_GraphicsPagePngEncode(benchmark::State& s) {
    encode(s, graphics_page());
}

BENCHMARK(BM_TextPagePngEncode)
    ->ArgsProduct({{1, 2, 3, 6}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GraphicsPagePngEncode)
    ->ArgsProduct({{1, 2, 3, 6}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
