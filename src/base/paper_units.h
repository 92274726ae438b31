// Lengths on paper and lists of forms, as the command line gives them:
// "12in", "297mm", "0.5in", "36pt", "2.5cm"; "3", "2-5", "7-", "1,4-6".
//
// A length is kept exactly, in fine units of 1/(216 x 127 x 10000) inch:
// the 1/216 inch of the printer's vertical step, the millimetre (5/127 in),
// the point and up to four decimals of each are whole numbers of them, so
// 1,000 forms of 297 mm add up to exactly 297 m. Only a position on the
// paper is rounded to 1/216 inch, each time from its exact place.
//
// Header only: escpview links none of the printing core.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vls {

// Fine units in one 1/216 inch, one inch, one millimetre, one point.
inline constexpr std::int64_t kFinePer216 = 127 * 10000;
inline constexpr std::int64_t kFinePerInch = 216 * kFinePer216;
inline constexpr std::int64_t kFinePerMm = 216 * 10000 * 5;  // 1/25.4 in = 5/127 in
inline constexpr std::int64_t kFinePerPoint = kFinePerInch / 72;

// A length in fine units, and rounded to the nearest 1/216 inch.
struct PaperLength {
    std::int64_t fine = 0;
    constexpr std::int64_t rounded() const {
        return fine >= 0 ? (fine + kFinePer216 / 2) / kFinePer216
                         : -((-fine + kFinePer216 / 2) / kFinePer216);
    }
};

inline constexpr PaperLength inches(std::int64_t n) {
    return {n * kFinePerInch};
}

// The shortest and the longest form: tractor labels of 15/16 inch are
// shorter than an inch; ESC C sets at most 22 inches.
inline constexpr PaperLength kShortestForm{kFinePerInch / 2};
inline constexpr PaperLength kLongestForm{22 * kFinePerInch};

// The whole of `text` as a length with a unit (in, mm, cm, pt) within
// [lo, hi]: digits, an optional point and at most four decimals, then the
// unit. A bare number is refused, its unit would be a guess; but "0".
inline bool parse_length(std::string_view text, PaperLength lo, PaperLength hi, PaperLength& out) {
    if (text == "0" && lo.fine <= 0 && hi.fine >= 0) {
        out = {0};
        return true;
    }
    struct Unit {
        std::string_view name;
        std::int64_t fine;
    };
    constexpr Unit kUnits[] = {
        {"in", kFinePerInch}, {"mm", kFinePerMm}, {"cm", 10 * kFinePerMm}, {"pt", kFinePerPoint}};
    const Unit* unit = nullptr;
    for (const Unit& u : kUnits)
        if (text.size() > u.name.size() && text.substr(text.size() - u.name.size()) == u.name)
            unit = &u;
    if (unit == nullptr) return false;
    std::string_view number = text.substr(0, text.size() - unit->name.size());
    std::int64_t whole = 0, tenths = 0;  // tenths: the decimals as 1/10000
    int digits = 0, decimals = -1;
    for (char c : number) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') return false;
        if (decimals < 0) {
            if (++digits > 6) return false;  // far beyond any paper
            whole = whole * 10 + (c - '0');
        } else {
            if (++decimals > 4) return false;
            tenths = tenths * 10 + (c - '0');
        }
    }
    if (digits == 0 && decimals <= 0) return false;  // "", ".", "in"
    for (int d = decimals < 0 ? 0 : decimals; d < 4; ++d) tenths *= 10;
    const std::int64_t fine = whole * unit->fine + tenths * (unit->fine / 10000);
    if (fine < lo.fine || fine > hi.fine) return false;
    out = {fine};
    return true;
}

// The tops of the forms of a length: form k (from 0) begins at k x length
// from the first top, rounded to 1/216 inch for each form on its own, so
// that the rounding never adds up.
inline constexpr std::int64_t form_top(PaperLength length, std::int64_t k) {
    return PaperLength{k * length.fine}.rounded();
}
// The form (from 0) whose rows hold position `y` [1/216 in] (y >= 0): the
// last k with form_top(k) <= y.
inline constexpr std::int64_t form_at(PaperLength length, std::int64_t y) {
    if (length.fine <= 0 || y <= 0) return 0;
    // The exact quotient, then the one form either way that rounding moves.
    std::int64_t k = y * kFinePer216 / length.fine;
    while (k > 0 && form_top(length, k) > y) --k;
    while (form_top(length, k + 1) <= y) ++k;
    return k;
}

// Forms to print, counted from 1: up to kPageRanges ranges, ascending and
// apart (parse_page_list sorts and joins them), an open end as kLastPage.
// Empty: every form.
struct PageList {
    static constexpr int kPageRanges = 32;
    static constexpr std::int64_t kLastPage = INT64_MAX;
    struct Range {
        std::int64_t first = 0, last = 0;
    };
    std::array<Range, kPageRanges> ranges{};
    int count = 0;

    bool empty() const { return count == 0; }
    bool contains(std::int64_t page) const {
        if (count == 0) return true;
        for (int i = 0; i < count; ++i)
            if (page >= ranges[i].first && page <= ranges[i].last) return true;
        return false;
    }
    // How many of the pages 1 to `page` - 1 are in the list.
    std::int64_t before(std::int64_t page) const {
        if (count == 0) return page - 1;
        std::int64_t n = 0;
        for (int i = 0; i < count && ranges[i].first < page; ++i)
            n += (ranges[i].last < page - 1 ? ranges[i].last : page - 1) - ranges[i].first + 1;
        return n;
    }
};

// "3", "2-5", "7-", "1,4-6": ranges of page numbers from 1 (up to 9 digits),
// separated by commas; a range does not run backwards.
inline bool parse_page_list(std::string_view text, PageList& out) {
    PageList list;
    auto number = [](std::string_view s, std::int64_t& n) {
        if (s.empty() || s.size() > 9) return false;
        n = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        return n >= 1;
    };
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        if (list.count == PageList::kPageRanges) return false;
        PageList::Range r;
        const std::size_t dash = part.find('-');
        if (!number(part.substr(0, dash), r.first)) return false;
        if (dash == std::string_view::npos)
            r.last = r.first;
        else if (dash + 1 == part.size())
            r.last = PageList::kLastPage;
        else if (!number(part.substr(dash + 1), r.last) || r.last < r.first)
            return false;
        list.ranges[static_cast<std::size_t>(list.count++)] = r;
        if (comma == std::string_view::npos) break;
        text = text.substr(comma + 1);
    }
    // Sorted, and ranges that overlap or touch joined, so that `before`
    // counts each page once.
    std::sort(list.ranges.begin(), list.ranges.begin() + list.count,
              [](const PageList::Range& a, const PageList::Range& b) { return a.first < b.first; });
    int n = 0;
    for (int i = 0; i < list.count; ++i) {
        const PageList::Range r = list.ranges[static_cast<std::size_t>(i)];
        PageList::Range* last = n > 0 ? &list.ranges[static_cast<std::size_t>(n - 1)] : nullptr;
        if (last != nullptr && (last->last == PageList::kLastPage || r.first <= last->last + 1))
            last->last = std::max(last->last, r.last);
        else
            list.ranges[static_cast<std::size_t>(n++)] = r;
    }
    list.count = n;
    out = list;
    return true;
}

}  // namespace vls
