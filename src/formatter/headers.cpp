#include "formatter/headers.h"

#include <array>
#include <cstdint>

#include "formatter/dot_commands.h"
#include "formatter/pages.h"
#include "formatter/text_utils.h"
#include "stream/interpreter.h"

namespace vls {

namespace {

constexpr i16 kStoreSize = 1000;
constexpr i16 kLastPosition = 254;  // last position of hf_line that a line may use
constexpr u16 kEndLink = 0xFFFF;

// A record is its text through the NUL, then a 16-bit link (low byte first)
// to the next record of its kind, all ones at the end.
i16 text_end(const FormatterState& f, i16 at) {
    if (at < 0) return kStoreSize;
    while (at < kStoreSize && f.hf_buffer[at] != 0) ++at;
    return at;  // index of the NUL
}

u16 read_link(const FormatterState& f, i16 nul) {
    if (nul + 2 >= kStoreSize) return kEndLink;
    return static_cast<u16>(f.hf_buffer[nul + 1] | (f.hf_buffer[nul + 2] << 8));
}

void write_link(FormatterState& f, i16 nul, u16 link) {
    if (nul + 2 >= kStoreSize) return;
    f.hf_buffer[nul + 1] = low8(link);
    f.hf_buffer[nul + 2] = low8(link >> 8);
}

// Copies the record's text at `at` into a 1-based buffer.
void load_record(const FormatterState& f, i16 at, std::array<u8, 256>& text) {
    int k = 1;
    for (i16 p = at; p < kStoreSize && f.hf_buffer[p] != 0 && k < 255; ++p)
        text[k++] = f.hf_buffer[p];
    text[k] = 0;
}

void pass_command(FormatterRun& run, u8 letter) {
    std::array<u8, 4> command{0, '\\', letter, 0};
    run_backslash_command(run, command, 1);
}

// Writes only to positions 1-254: the part of a layout that falls outside
// them is dropped (see build_hf_line).
void put(TextRef out, i16 p, u8 c) {
    if (p >= 1 && p <= kLastPosition) out[p] = c;
}

}  // namespace

bool store_hf_line(FormatterRun& run, TextRef line, i16 start, HfKind kind) {
    FormatterState& f = run.formatter;
    i16 n = add16(sub16(text_length(line), start), 1);
    if (n < 0) n = 0;
    i16 free = sub16(kStoreSize, f.hf_free);
    if (add16(n, 23) > free) return false;
    if (f.hf_head[kind] == kHfNone) {
        f.hf_head[kind] = f.hf_free;
    } else {
        i16 at = f.hf_head[kind];
        for (;;) {
            i16 nul = text_end(f, at);
            u16 link = read_link(f, nul);
            if (link == kEndLink) {
                write_link(f, nul, static_cast<u16>(f.hf_free));
                break;
            }
            at = static_cast<i16>(link);
        }
    }
    i16 to = f.hf_free;
    for (i16 k = 0; k < n; ++k) f.hf_buffer[to++] = line[start + k];
    f.hf_buffer[to] = 0;
    write_link(f, to, kEndLink);
    f.hf_free = add16(to, 3);
    f.hf_count[kind] = add16(f.hf_count[kind], 1);
    i16 lines = 1;
    for (i16 c : f.hf_count) lines = add16(lines, c);
    if (f.page_length < lines) f.page_length = lines;
    return true;
}

i16 hf_part_width(TextRef text, i16 position) {
    u8 wide = 0;
    i16 width = 0;
    i16 p = position;
    while (text[p] != '\n' && text[p] != 0 && !starts_with("...", text, p)) {
        if (text[p] == '\\') {
            u8 next = text[p + 1];
            // A lone backslash at the end of the text counts nothing and ends
            // the scan, so it never steps over the text's end.
            if (next == '\n' || next == 0) break;
            if (next == '\\') {
                width = add16(width, wide != 0 ? 2 : 1);
                p = add16(p, 2);
            } else if (next == 'W' || next == 'w') {
                wide = wide != 0 ? 0 : 1;
                p = add16(p, 2);
            } else if (is_digit(next) && is_digit(text[p + 2])) {
                p = add16(p, 3);
            } else {
                p = add16(p, 2);
            }
        } else {
            width = add16(width, wide != 0 ? 2 : 1);
            p = add16(p, 1);
        }
    }
    return width;
}

// Parts that would fall outside positions 1-254 are moved inside rather than
// cut: a middle part wider than the line starts at position 1; a last part
// whose end would lie beyond 254 ends there instead, and one that would then
// begin before position 1 begins at 1 and ends where its bytes run out. So
// every byte of the last part stays on the line, the line always ends with LF
// and NUL within the buffer, and only bytes that lie behind that NUL (and so
// would never print) can be dropped.
void build_hf_line(const FormatterRun& run, TextRef text, TextRef out) {
    const i16 w_line = run.formatter.hf_width;
    i16 part = 1;
    i16 pos = 1;
    bool separated = false;
    i16 p = 1;
    while (text[p] != 0) {
        if (!starts_with("...", text, p)) {
            p = add16(p, 1);
            continue;
        }
        i16 from = skip_blanks(text, part);
        for (i16 k = from; k < p; ++k) put(out, add16(pos, sub16(k, from)), text[k]);
        part = add16(p, 3);
        pos = max_of(div16(sub16(w_line, hf_part_width(text, part)), 2), 1);
        separated = true;
        p = part;
    }
    i16 length = sub16(p, part);  // bytes of the last part before its NUL
    i16 e = sub16(add16(length, 1), hf_part_width(text, part));
    // At least position 2, so that the line always ends with LF and NUL.
    i16 nul = max_of(add16(add16(w_line, 2), e), 2);
    if (separated) {
        nul = min_of(nul, kLastPosition);
        if (sub16(nul, length) < 1) nul = add16(length, 1);
        i16 first = sub16(nul, length);
        for (i16 k = 0; k <= length; ++k) put(out, add16(first, k), text[part + k]);
    } else {
        for (i16 k = 0; k <= length; ++k) put(out, add16(1, k), text[part + k]);
    }
    // Cuts a single-part text to the width; with parts this repeats the end.
    // A cut position beyond the buffer lies behind the text's own NUL.
    put(out, sub16(nul, 1), '\n');
    put(out, nul, 0);
}

i16 format_number(i16 n, TextRef buffer, i16 i) {
    // Page numbers are 0 or more; a number past 32767 wraps and is written
    // with its sign rather than as garbage.
    std::int32_t v = n;
    if (v < 0) {
        buffer[i++] = '-';
        v = -v;
    }
    std::array<u8, 6> digits{};
    int count = 0;
    do {
        digits[count++] = static_cast<u8>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (count > 0) buffer[i++] = digits[--count];
    buffer[i] = 0;
    return i;
}

void print_hf_line(FormatterRun& run, TextRef out) {
    i16 offset = even_page(run) ? run.formatter.even_offset : run.formatter.odd_offset;
    for (i16 k = 0; k < offset; ++k) feed_char(run.interpreter, ' ');
    for (i16 p = 1; out[p] != 0; ++p) {
        if (starts_with("&&", out, p)) {
            std::array<u8, 8> digits{};
            i16 k = format_number(run.formatter.page_number, digits, 1);
            if (k == 2) feed_char(run.interpreter, ' ');
            feed_line(run.interpreter, digits);
            ++p;  // the second "&"
        } else {
            feed_char(run.interpreter, out[p]);
        }
    }
}

void print_hf_kind(FormatterRun& run, HfKind kind) {
    FormatterState& f = run.formatter;
    if (f.hf_head[kind] == kHfNone) return;
    const StyleState was = run.style;
    pass_command(run, 'c');
    i16 at = f.hf_head[kind];
    std::array<u8, 256> text{};
    for (;;) {
        for (i16 p = 1; p <= kLastPosition; ++p) f.hf_line[p] = ' ';
        load_record(f, at, text);
        build_hf_line(run, text, f.hf_line);
        print_hf_line(run, f.hf_line);
        u16 link = read_link(f, text_end(f, at));
        if (link == kEndLink) break;
        at = static_cast<i16>(link);
    }
    // "\c" left everything off; each toggle switches one attribute back on.
    pass_command(run, 'c');
    if (was.half_height) pass_command(run, 'h');
    if (was.bold) pass_command(run, 'b');
    if (was.italic) pass_command(run, 'i');
    if (was.underline) pass_command(run, 'u');
    if (was.double_width) pass_command(run, 'w');
}

}  // namespace vls
