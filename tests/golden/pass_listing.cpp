// Lists a graphics-mode printer stream of vls80 one pass a line, so that a
// changed golden stream reads as the passes that changed:
//   vls_pass_listing STREAM > LISTING
// A pass line gives the page, the head's row (from the top of the page) and
// the feed before the pass in 1/216 inch, the density (Y 120 or Z 240 dots
// an inch), the blanks sent after the CR, the number of columns, the first
// and last inked column and a digest of the columns. Other bytes are shown
// as they stand (ESC and other control bytes as <hex>), a form feed as a line
// of its own; the last line has the stream's length and a digest of it all.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// FNV-1a, 64 bits.
std::uint64_t digest(const unsigned char* p, std::size_t n) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

std::string shown(const std::string& bytes) {
    std::string s;
    char hex[8];
    for (unsigned char c : bytes) {
        if (c >= 0x21 && c < 0x7F && c != '<') {
            s.push_back(static_cast<char>(c));
        } else {
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            s += hex;
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vls_pass_listing STREAM\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vls_pass_listing: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();

    int page = 1, row = 0, feed = 0, spacing = 36;
    std::string other;  // bytes that are no part of a pass, a feed or a form feed
    auto flush_other = [&] {
        if (!other.empty()) std::printf("bytes %s\n", shown(other).c_str());
        other.clear();
    };
    std::size_t i = 0;
    while (i < n) {
        // CR, blanks, ESC Y or ESC Z with a count and the columns: a pass.
        std::size_t j = i;
        int blanks = 0;
        if (b[j] == '\r') {
            ++j;
            while (j < n && b[j] == ' ') ++j, ++blanks;
        }
        if (j + 3 < n && b[j] == 0x1B && (b[j + 1] == 'Y' || b[j + 1] == 'Z')) {
            const std::size_t count = b[j + 2] | static_cast<std::size_t>(b[j + 3]) << 8;
            const std::size_t at = j + 4;
            if (at + count <= n) {
                flush_other();
                long first = -1, last = -1;
                for (std::size_t k = 0; k < count; ++k)
                    if (b[at + k] != 0) {
                        if (first < 0) first = static_cast<long>(k);
                        last = static_cast<long>(k);
                    }
                std::printf(
                    "page %d row %d feed %d %s%s blanks %d columns %zu ink %ld..%ld "
                    "digest %016llx\n",
                    page, row, feed, b[j + 1] == 'Y' ? "Y120" : "Z240",
                    b[i] == '\r' ? "" : " (no CR)", blanks, count, first, last,
                    static_cast<unsigned long long>(digest(b + at, count)));
                feed = 0;
                i = at + count;
                continue;
            }
        }
        if (i + 2 < n && b[i] == 0x1B && b[i + 1] == '3') {
            spacing = b[i + 2];  // the line spacing for the LFs that follow
            i += 3;
        } else if (b[i] == '\n') {
            row += spacing;
            feed += spacing;
            ++i;
        } else if (b[i] == '\f') {
            flush_other();
            std::printf("form feed\n");
            ++page;
            row = feed = 0;
            ++i;
        } else {
            other.push_back(static_cast<char>(b[i]));
            ++i;
        }
    }
    flush_other();
    std::printf("end %zu bytes, digest %016llx\n", n,
                static_cast<unsigned long long>(digest(b, n)));
    return 0;
}
