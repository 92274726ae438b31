/*
 * Finds the connected patches of ink on a page and shares equal ones. Rows become runs of ink,
 * union-find joins runs that touch from row to row, and the joined runs give patches with bounds.
 * Small patches are drawn into bitmaps of their own and looked up by hash, then by content; larger
 * ones are drawn into the rest. Run indices tie the steps together, so the runs must stay in page
 * order.
 */
#include "escpview/symbols.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace vls::escpview {

namespace {

struct Run {
    int x0, x1;  // pixels x0 to x1 - 1
    int y;
};

// Appends the runs of ink in one row of `page`; false past `max`.
bool row_runs(const std::uint8_t* row, int width, int y, std::size_t max, std::vector<Run>& runs) {
    // While no run is open a byte of 0x00 changes nothing, and inside a run 0xFF changes nothing;
    // other bytes are searched bit by bit. With 0x3C at byte 0 the run is pixels 2 to 5, stored as
    // {2, 6}.
    const std::size_t bytes = (std::size_t(width) + 7) / 8;
    int start = -1;
    for (std::size_t b = 0; b < bytes; ++b) {
        const std::uint8_t v = row[b];
        if (v == (start < 0 ? 0x00 : 0xFF)) continue;  // no edge in this byte
        for (int k = 0; k < 8; ++k) {
            const int x = int(b * 8) + k;
            // Padding bits after the last pixel are not ink, whatever they hold.
            if (x >= width) break;
            const bool ink = (v >> (7 - k)) & 1;
            if (ink && start < 0) {
                start = x;
            } else if (!ink && start >= 0) {
                if (runs.size() >= max) return false;
                runs.push_back({start, x, y});
                start = -1;
            }
        }
    }
    // A run that reaches the right edge meets no white pixel to end it.
    if (start >= 0) {
        if (runs.size() >= max) return false;
        runs.push_back({start, width, y});
    }
    return true;
}

// Union-find over runs; a set's root is its first run, in page order.
int find(std::vector<int>& parent, int i) {
    // Path halving: each step links a run to its grandparent, which keeps later searches short.
    while (parent[std::size_t(i)] != i) {
        parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        i = parent[std::size_t(i)];
    }
    return i;
}

// The smaller index becomes the root. The numbering of patches relies on this: a root is met
// before the other runs of its set.
void unite(std::vector<int>& parent, int a, int b) {
    a = find(parent, a);
    b = find(parent, b);
    if (a < b) parent[std::size_t(b)] = a;
    if (b < a) parent[std::size_t(a)] = b;
}

// Only sets bits, so the bitmap must be sized and cleared beforehand.
void set_run(Bitmap& m, int x0, int x1, int y) {
    std::uint8_t* row = m.bits.data() + std::size_t(y) * m.row_bytes();
    for (int x = x0; x < x1; ++x) row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
}

}  // namespace

std::uint64_t shape_hash(const Bitmap& shape) {
    std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    auto add = [&](std::uint8_t b) { h = (h ^ b) * 0x100000001b3ull; };
    // The size is hashed too, low byte first: 8 x 2 and 16 x 1 pixels can hold the same two bytes.
    for (int v : {shape.width, shape.height})
        for (int k = 0; k < 4; ++k) add(std::uint8_t(unsigned(v) >> (8 * k)));
    for (std::uint8_t b : shape.bits) add(b);
    return h;
}

void find_symbols(const Bitmap& page, const SymbolLimits& limits, SymbolPage* out) {
    *out = SymbolPage{};
    // Built apart and moved to `out` at the end, so that a return at a limit leaves `out` empty
    // with found false.
    SymbolPage res;
    std::vector<Run> runs;
    std::vector<int> parent;
    std::size_t prev = 0;  // the previous row's first run
    for (int y = 0; y < page.height; ++y) {
        const std::size_t cur = runs.size();
        if (!row_runs(page.bits.data() + std::size_t(y) * page.row_bytes(), page.width, y,
                      limits.max_runs, runs))
            return;
        for (std::size_t i = cur; i < runs.size(); ++i) parent.push_back(int(i));
        // Runs of this row touching runs of the row above, corners included.
        std::size_t i = prev, j = cur;
        // Walks both rows at once, dropping whichever run ends first, as it can touch nothing
        // further right. x1 is past the last pixel, so <= lets corners count: {2, 5} above {5, 7}
        // joins pixel 4 to pixel 5. After a blank row prev equals cur, and nothing is joined
        // across it.
        while (i < cur && j < runs.size()) {
            const Run &a = runs[i], &b = runs[j];
            if (a.x0 <= b.x1 && b.x0 <= a.x1) unite(parent, int(i), int(j));
            if (a.x1 < b.x1)
                ++i;
            else
                ++j;
        }
        prev = cur;
    }

    // The patches, numbered in the order of their first runs.
    struct Patch {
        int x0, y0, x1, y1;  // bounds, x1 and y1 past the last pixel
        int shape = -1;
    };
    std::vector<int> patch_of(runs.size(), -1);
    std::vector<Patch> patches;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const int root = find(parent, int(r));
        // The root's entry holds the number for its whole set; -1 means the set has not been met.
        int& p = patch_of[std::size_t(root)];
        if (p < 0) {
            if (patches.size() >= limits.max_patches) return;
            p = int(patches.size());
            patches.push_back({runs[r].x0, runs[r].y, runs[r].x1, runs[r].y + 1});
        }
        patch_of[r] = p;
        Patch& q = patches[std::size_t(p)];
        q.x0 = std::min(q.x0, runs[r].x0);
        q.x1 = std::max(q.x1, runs[r].x1);
        // Runs come in row order, so the latest one is the lowest, and y0 stands from the first.
        q.y1 = runs[r].y + 1;
    }
    parent = {};

    // Each small patch's bitmap, its runs in page order; large ones to the rest.
    std::vector<Bitmap> bitmaps(patches.size());
    std::size_t bytes = 0;
    for (std::size_t p = 0; p < patches.size(); ++p) {
        const Patch& q = patches[p];
        // A patch skipped here keeps a bitmap of width 0, the mark by which later loops know it as
        // large.
        if (q.x1 - q.x0 > limits.max_side || q.y1 - q.y0 > limits.max_side) continue;
        Bitmap& m = bitmaps[p];
        m.width = q.x1 - q.x0;
        m.height = q.y1 - q.y0;
        bytes += m.row_bytes() * std::size_t(m.height);
        // Tested before the memory is taken. Repeats still count here, hence four times the limit
        // on distinct shapes.
        if (bytes > limits.max_shape_bytes * 4) return;  // the patches before they are shared
        m.bits.assign(m.row_bytes() * std::size_t(m.height), 0);
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Patch& q = patches[std::size_t(patch_of[r])];
        Bitmap& m = bitmaps[std::size_t(patch_of[r])];
        if (m.width > 0) {
            set_run(m, runs[r].x0 - q.x0, runs[r].x1 - q.x0, runs[r].y - q.y0);
            continue;
        }
        // The rest is as large as the page and keeps its coordinates, so it is made when the first
        // large patch needs it.
        if (res.rest_empty) {
            res.rest.width = page.width;
            res.rest.height = page.height;
            res.rest.bits.assign(page.bits.size(), 0);
            res.rest_empty = false;
        }
        set_run(res.rest, runs[r].x0, runs[r].x1, runs[r].y);
    }
    runs = {};
    patch_of = {};

    // Equal bitmaps become one shape.
    std::unordered_map<std::uint64_t, int> first;  // hash -> its first shape
    std::vector<int> next;                         // the next shape of the same hash
    std::size_t shape_bytes = 0;
    for (std::size_t p = 0; p < patches.size(); ++p) {
        Bitmap& m = bitmaps[p];
        if (m.width == 0) continue;
        const std::uint64_t h = shape_hash(m);
        // A new hash is entered with the index its shape is about to get. For a known hash the
        // chain in `next` is compared bitmap by bitmap, so shapes that merely share a hash stay
        // apart.
        auto [it, fresh] = first.try_emplace(h, int(res.shapes.size()));
        int s = it->second;
        if (!fresh) {
            int last = s;
            for (; s >= 0; s = next[std::size_t(s)]) {
                if (res.shapes[std::size_t(s)] == m) break;
                last = s;
            }
            if (s < 0) {
                s = int(res.shapes.size());
                next[std::size_t(last)] = s;
            }
        }
        // True just for a new shape, by either way above. shapes, hashes and next grow together
        // and share one index.
        if (s == int(res.shapes.size())) {
            if (res.shapes.size() >= limits.max_shapes) return;
            shape_bytes += m.bits.size();
            if (shape_bytes > limits.max_shape_bytes) return;
            res.shapes.push_back(std::move(m));
            res.hashes.push_back(h);
            next.push_back(-1);
        }
        res.places.push_back({patches[p].x0, patches[p].y0, s});
    }
    res.found = true;
    *out = std::move(res);
}

}  // namespace vls::escpview
