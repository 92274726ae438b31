// Helpers of the printer tests: a page sink that keeps the pages, a
// byte-string builder for ESC/P streams, and the scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "escpview/paper.h"
#include "escpview/printer.h"
#include "runner/scratch_dir.h"

namespace vls::escpview {

struct KeptPage {
    DotPage dots;
    int length;
};

class KeepPages : public PageSink {
  public:
    void page(const DotPage& dots, int, int length) override { pages.push_back({dots, length}); }
    std::vector<KeptPage> pages;
};

using Bytes = std::vector<std::uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Bytes bytes(std::initializer_list<int> list) {
    Bytes b;
    for (int v : list) b.push_back(std::uint8_t(v));
    return b;
}
inline Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
inline Bytes repeat(const Bytes& b, int n) {
    Bytes out;
    for (int i = 0; i < n; ++i) out = out + b;
    return out;
}
// A graphics command (ESC K/L/Y/Z, or ESC * m with `cmd` '*') and its columns.
inline Bytes graphics(int cmd, const Bytes& columns, int m = -1) {
    const int n = int(columns.size());
    Bytes b =
        cmd == '*' ? bytes({0x1B, '*', m, n & 0xFF, n >> 8}) : bytes({0x1B, cmd, n & 0xFF, n >> 8});
    return b + columns;
}

// Prints `input` and returns the pages.
inline std::vector<KeptPage> print(const Bytes& input, PrinterOptions options = {},
                                   Diagnostics* diagnostics = nullptr) {
    KeepPages sink;
    VirtualPrinter printer(sink, options);
    printer.feed(input.data(), input.size());
    printer.finish();
    if (diagnostics) *diagnostics = printer.diagnostics();
    return std::move(sink.pages);
}

// Rows (from the top of form, below `length`) and columns (in 1/720 inch)
// that hold a dot.
inline std::vector<int> inked_rows(const DotPage& page, int length = 1 << 30) {
    std::vector<int> rows;
    for (int y = 0; y < std::min(length, page.height()); ++y)
        for (int ink = 0; ink < kInkCount; ++ink) {
            const std::uint64_t* r = page.row(Ink(ink), y);
            bool any = false;
            for (int w = 0; r && w < page.words_per_row(); ++w) any |= r[w] != 0;
            if (any) {
                rows.push_back(y);
                break;
            }
        }
    return rows;
}
inline std::vector<int> inked_columns(const DotPage& page, int y) {
    std::vector<int> cols;
    for (int x = 0; x < page.width(); ++x)
        if (page.dot(x, y)) cols.push_back(x);
    return cols;
}

}  // namespace vls::escpview
