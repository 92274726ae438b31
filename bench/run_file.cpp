// Runs the printing core on one input file, as the program would with the
// default options, on the in-memory benchmark platform: for comparing our
// speed with other print pipelines on the same document (bench/compare.sh).
//
//   vls_run_file INPUT OUTPUT [FONT_DIR]
//
// The printer stream goes to OUTPUT ("-" for none). Font files FONT0 to
// FONT31 come from FONT_DIR when given, else a generated text face stands
// in for FONT1. Prints the seconds taken and the printer bytes.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench_platform.h"
#include "job/job.h"
#include "text_font.h"

namespace {

std::vector<vls::u8> read_file(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return std::vector<vls::u8>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT [FONT_DIR]\n", argv[0]);
        return 2;
    }
    vls::BenchPlatform platform;
    bool ok = false;
    std::vector<vls::u8> input = read_file(argv[1], ok);
    if (!ok) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    platform.input.assign(input.begin(), input.end());
    if (argc > 3) {
        for (int f = 0; f < 32; ++f) {
            std::string name = "FONT" + std::to_string(f);
            std::vector<vls::u8> font = read_file(std::string(argv[3]) + "/" + name, ok);
            if (ok) platform.files[name] = font;
        }
    } else {
        platform.files["FONT1"] = vls::text_font(1);
    }
    std::FILE* out = std::string(argv[2]) == "-" ? nullptr : std::fopen(argv[2], "wb");
    platform.output = out;

    auto start = std::chrono::steady_clock::now();
    auto run = std::make_unique<vls::Run>(platform);
    int status = vls::run_job(*run);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (out) std::fclose(out);
    std::printf("seconds=%.6f printer_bytes=%zu status=%d\n", seconds, platform.printer_bytes,
                status);
    return status;
}
