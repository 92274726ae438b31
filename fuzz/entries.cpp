#include "fuzz/entries.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "fonts/font_builder.h"
#include "job/job.h"
#include "platform/fake_platform.h"
#include "platform/input_encoding.h"
#include "platform/name_field.h"
#include "platform/text_start.h"

#ifdef VLS_FUZZ_PRINTER
#include <unistd.h>

#include "vprinter/image_diff.h"
#include "vprinter/page_writer.h"
#include "vprinter/printer.h"
#include "vprinter/render.h"
#endif

#ifdef VLS_FUZZ_BDF
#include "bdf.h"
#include "compile.h"
#include "fonts/font_loader.h"
#endif

namespace vls::fuzz {

namespace {

std::string file_or_empty(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string as_string(const std::vector<u8>& v) {
    return std::string(v.begin(), v.end());
}

// The fonts a run prints with: the repository's FONT1 and FONT2 when they
// are there, else fonts made by the font builder (a wide one with the gap
// flag and a narrow one without, so proportional spacing differs).
struct Fonts {
    std::string first, second;
};

const Fonts& fonts() {
    static const Fonts f = [] {
        Fonts r;
#ifdef VLS_SOURCE_DIR
        r.first = file_or_empty(std::string(VLS_SOURCE_DIR) + "/fonts/FONT1");
        r.second = file_or_empty(std::string(VLS_SOURCE_DIR) + "/fonts/FONT2");
#endif
        if (r.first.empty()) r.first = as_string(make_test_font(12, true, 0xFF));
        if (r.second.empty()) r.second = as_string(make_test_font(7, false, 0xA5));
        return r;
    }();
    return f;
}

// The fake platform, but the printer bytes are only counted: keeping the
// megabytes of dot graphics that a run sends would cost most of its time.
class FuzzPlatform : public FakePlatform {
  public:
    std::size_t printed = 0;
    std::size_t timeout_at = SIZE_MAX;  // index of the byte that times out
    // Files tell an identity, so the font loader may reuse what it decoded.
    bool stamps = false;

    bool fcb_file_stamp(const Fcb& fcb, std::uint64_t& stamp) override {
        return stamp_of(fcb, stamp);
    }
    bool fcb_name_stamp(const Fcb& fcb, std::uint64_t& stamp) override {
        return stamp_of(fcb, stamp);
    }

    u8 printer_output(u16, u8) override { return printed++ == timeout_at ? kPrinterTimeOut : 0x90; }
    u8 printer_write(u16, const u8*, std::size_t n, std::size_t& sent) override {
        if (timeout_at >= printed && timeout_at - printed < n) {
            sent = timeout_at - printed + 1;
            printed += sent;
            return kPrinterTimeOut;
        }
        sent = n;
        printed += n;
        return 0x90;
    }

  private:
    bool stamp_of(const Fcb& fcb, std::uint64_t& stamp) {
        if (!stamps) return false;
        char buf[13];
        const auto it = files.find(std::string(field_file_name(fcb.field, buf)));
        if (it == files.end()) return false;
        stamp = std::hash<std::string>{}(it->first + '\0' + it->second);
        return true;
    }
};

struct Outcome {
    int status;
    std::size_t printer_bytes;
};

// One run of the whole program on the fake platform.
using FontCache = std::array<CachedFont, kFontCacheSlots>;
const FontCache& decoded_fonts();

Outcome run_program(FuzzPlatform& fake, const std::string& tail) {
    fake.set_command_tail(tail);
    Run run(fake);
    // Fonts that tell their identity are found decoded, as by a second run.
    if (fake.stamps) run.font.cache = decoded_fonts();
    int status = run_job(run);
    // No name is ever taken from the text: the run opens its input and font
    // files named FONT and the digits of a number, nothing else.
    for (const std::string& name : fake.opened) {
        bool font = name.size() >= 5 && name.size() <= 6 && name.compare(0, 4, "FONT") == 0 &&
                    std::isdigit(static_cast<unsigned char>(name[4])) &&
                    (name.size() == 5 || std::isdigit(static_cast<unsigned char>(name[5])));
        require(font || name == "IN.TXT", "only the input and font files are opened");
    }
    // Systems before version 2 have no exit call: there the run returns.
    require(fake.exits == (run.options.io_mode == 1 ? 0 : 1), "a run ends through one exit");
    require(status == 0 || status == 1 || status == 130, "exit status is 0, 1 or 130");
    return {status, fake.printed};
}

void put_fonts(FuzzPlatform& fake) {
    fake.files["FONT1"] = fonts().first;
    fake.files["FONT2"] = fonts().second;
}

// FONT1 and FONT2 decoded once a process, by a fixed run that loads both;
// each is still looked at (its identity asked) at its first use in a run.
const FontCache& decoded_fonts() {
    static const FontCache cache = [] {
        FuzzPlatform fake;
        fake.stamps = true;
        put_fonts(fake);
        fake.files["IN.TXT"] = "\\2x\\1y\n";
        fake.set_command_tail(" IN.TXT");
        Run run(fake);
        run_job(run);
        FontCache c = run.font.cache;
        for (CachedFont& f : c) f.checked_line = 0;
        return c;
    }();
    return cache;
}

// The text the font target prints: one line per pitch, each with a few
// glyphs in every style and their combination, a TAB, the literal backslash
// and a change of line spacing; then a line with a glyph of the second font.
std::string font_test_text() {
    std::string text;
    for (const char* pitch : {"\\>", "\\|", "\\<", "\\P"}) {
        text += pitch;
        text += "A\\Bg\\B\\U\xB3_\\U\\W\xDB\\W\\I{\\I\\H\x03y\\H\\V5\\N\\^~\\N";
        text += "\\B\\U\\W\\I\\H\\VQ\\C\t\xFF\\\\ \x15\\E\n";
    }
    // Each change of font reloads a file while the line is printed: once
    // is enough.
    return text + "\\S\\2A\\1d\n";
}

}  // namespace

void require(bool cond, const char* what) {
    if (cond) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void program_input(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const u8 opt = data[0];
    FuzzPlatform fake;
    put_fonts(fake);
    fake.files["IN.TXT"] = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    if (opt & 0x10) fake.major = 1;  // file control blocks for the input
    fake.stamps = (opt & 0x80) != 0;
    std::string tail = " IN.TXT";
    if (opt & 0x20) tail += " LPT2";
    if (opt & 0x01) tail += " /D";
    static const char* const quality[] = {"", " /F", " /Q", " /L"};
    tail += quality[(opt >> 1) & 3];
    if (opt & 0x08) tail += " /O";
    // A printer time-out at a byte picked by the input: nothing may be sent
    // after it, and the run must end with status 1.
    std::size_t timeout_at = 0;
    const bool timeout = (opt & 0x40) != 0 && size > 1;
    if (timeout) {
        timeout_at = std::size_t{data[size - 1]} * 37;
        fake.timeout_at = timeout_at;
    }
    Outcome out = run_program(fake, tail);
    if (timeout && out.printer_bytes > timeout_at) {
        require(out.printer_bytes == timeout_at + 1, "nothing is sent after a time-out");
        require(out.status == 1, "a time-out ends the run with status 1");
    }
}

void formatter_input(const std::uint8_t* data, std::size_t size) {
    std::string text = ".EN\n";
    text.append(reinterpret_cast<const char*>(data), size);
    // One mode a run, picked by the last byte (a mutation flips it often):
    // graphics mode, or direct mode, where the same layout goes out as text.
    FuzzPlatform fake;
    fake.stamps = true;  // fonts decoded once a process
    put_fonts(fake);
    fake.files["IN.TXT"] = text;
    run_program(fake, size > 0 && (data[size - 1] & 1) != 0 ? " IN.TXT /D" : " IN.TXT");
}

void font_file(const std::uint8_t* data, std::size_t size) {
    static const std::string text = font_test_text();
    const std::string font(reinterpret_cast<const char*>(data), size);
    FuzzPlatform fake;
    fake.files["FONT1"] = font;
    fake.files["FONT2"] = font;
    fake.files["IN.TXT"] = text;
    // Bytes 30 to 36 of a font file are never read by the loader: byte 30
    // picks /O and byte 31 the quality, so every way of sending a line is
    // covered without changing the font.
    std::string tail = " IN.TXT";
    if (size > 31) {
        if (data[30] & 1) tail += " /O";
        static const char* const quality[] = {" /F", " /Q", " /L", " /Q"};
        tail += quality[data[31] & 3];
    }
    run_program(fake, tail);
}

namespace {

// Character sets the encoding target reads: the detection, code page 437
// as it is, single-byte sets, multi-byte and stateful ones (a character cut
// between two chunks, shift sequences).
constexpr const char* kEncodings[] = {"auto",      "UTF-8",   "ISO-8859-1",  "WINDOWS-1252",
                                      "CP850",     "CP437",   "UTF-16",      "UTF-16LE",
                                      "SHIFT_JIS", "GB18030", "ISO-2022-JP", "UTF-7"};

std::vector<u8> decode(const std::string& encoding, const u8* data, std::size_t size,
                       std::size_t step) {
    InputDecoder d(encoding);
    std::vector<u8> out;
    for (std::size_t at = 0; at < size; at += step)
        d.feed(data + at, std::min(step, size - at), out);
    d.finish(out);
    return out;
}

// Whether iconv reads all of the bytes without a fault.
bool valid_in(const std::string& encoding, const u8* data, std::size_t size) {
    iconv_t cd = iconv_open("UTF-32LE", encoding.c_str());
    require(cd != reinterpret_cast<iconv_t>(-1), "a listed character set opens");
    std::vector<char> out(size * 4 + 64);
    char* in = reinterpret_cast<char*>(const_cast<u8*>(data));
    char* to = out.data();
    std::size_t left = size, room = out.size();
    const bool ok = iconv(cd, &in, &left, &to, &room) != static_cast<std::size_t>(-1) && left == 0;
    iconv_close(cd);
    return ok;
}

}  // namespace

void encoding_input(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return;
    const std::string encoding = kEncodings[data[0] % std::size(kEncodings)];
    const std::size_t step = data[1] % 13 + 1;
    data += 2;
    size -= 2;
    require(encoding_known(encoding), "the listed character sets are known");
    const std::vector<u8> whole = decode(encoding, data, size, size + 1);
    // A stateful character set (shift sequences, UTF-7's base64 runs) may
    // recover from a byte it does not allow at another point when the text
    // comes cut: there only a valid text must convert the same.
    const bool stateful = encoding == "ISO-2022-JP" || encoding == "UTF-7";
    if (!stateful || valid_in(encoding, data, size))
        require(decode(encoding, data, size, step) == whole,
                "a text converts the same however it is cut");
    // Each input byte gives at most one character, of at most kMaxCp437Form bytes.
    require(whole.size() <= size * kMaxCp437Form, "a character has a short form");
    const bool ascii = std::all_of(data, data + size, [](u8 b) { return b < 0x80; });
    if (is_cp437_encoding(encoding) || (is_auto_encoding(encoding) && ascii))
        require(whole == std::vector<u8>(data, data + size),
                "code page 437 and ASCII pass as they are");
    // The look-alike table on characters from the input's bytes.
    for (std::size_t i = 0; i + 3 < size; i += 4) {
        const char32_t c = static_cast<char32_t>(data[i] | data[i + 1] << 8 | data[i + 2] << 16) |
                           static_cast<char32_t>(data[i + 3] & 0x1F) << 24;
        u8 form[kMaxCp437Form];
        const std::size_t n = unicode_to_cp437(c, form);
        require(n <= kMaxCp437Form, "a form fits its buffer");
        if (c < 0x80) require(n == 1 && form[0] == c, "ASCII is its own form");
    }
    // The job options' commands at the top of the converted text: the same
    // however the text is cut, and in it once or (no text line) not at all.
    auto started = [&](std::size_t piece) {
        TextStart t("\\05\\|");
        std::vector<u8> out;
        for (std::size_t at = 0; at < whole.size(); at += piece)
            t.feed(whole.data() + at, std::min(piece, whole.size() - at), out);
        t.finish(out);
        return out;
    };
    const std::vector<u8> top = started(whole.size() + 1);
    require(started(step) == top, "the job options go in the same place however the text is cut");
    require(top.size() == whole.size() || top.size() == whole.size() + 5,
            "the job options go in once or not at all");
}

#ifdef VLS_FUZZ_PRINTER
namespace {

// FNV-1a over the rows of every colour (left out of the coverage
// instrumentation: it is the same loop for every page).
std::uint64_t page_digest(const printer::DotPage& dots, int length) {
    std::uint64_t h = 1469598103934665603ull;
    const int last = std::min({length, dots.height(), dots.last_row() + 1});
    for (int ink = 0; ink < printer::kInkCount; ++ink)
        for (int y = dots.first_row(); y < last; ++y)
            if (const std::uint64_t* row = dots.row(static_cast<printer::Ink>(ink), y))
                for (int w = 0; w < dots.words_per_row(); ++w)
                    h = (h ^ row[w] ^ static_cast<std::uint64_t>(y)) * 1099511628211ull;
    return h;
}

// Keeps a digest of every page's dots, and renders the first page at the
// lowest resolution when asked (rendering a page costs more than printing
// it, and later pages go through the same code).
class PageDigests : public printer::PageSink {
  public:
    explicit PageDigests(bool render) : render_(render) {}
    std::vector<std::uint64_t> digests;
    void page(const printer::DotPage& dots, int number, int length) override {
        require(number == static_cast<int>(digests.size()) + 1, "pages are numbered 1, 2, ...");
        require(length > 0, "a page has rows");
        digests.push_back(page_digest(dots, length));
        if (!render_ || number > 1) return;
        printer::RenderOptions options;
        options.dpi = printer::kMinDpi;
        printer::render_page(dots, length, dots.width(), options);
    }

  private:
    bool render_;
};

}  // namespace

void printer_stream(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const u8 opt = data[0];
    printer::PrinterOptions options;
    options.ideal = (opt & 1) != 0;
    ++data;
    --size;
    PageDigests whole((opt & 0x1E) == 0);  // one stream in 16 is rendered too
    {
        printer::VirtualPrinter p(whole, options);
        p.feed(data, size);
        p.finish();
    }
    // The stream cut into two pieces anywhere prints the same pages.
    const std::size_t cut = size == 0 ? 0 : (std::size_t{data[0]} * 131) % size;
    PageDigests pieces(false);
    printer::VirtualPrinter p(pieces, options);
    p.feed(data, cut);
    p.feed(data + cut, size - cut);
    p.finish();
    require(pieces.digests == whole.digests, "a stream prints the same however it is cut");
}
namespace {

// A folder of this process's own for the files the writers make.
const std::string& scratch_folder() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string t =
            std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/vls-fuzz-XXXXXX";
        require(mkdtemp(t.data()) != nullptr, "a scratch folder can be made");
        return t;
    }();
    return dir;
}

// The offset after "startxref" and every in-use entry of the table it
// points to must lead to what they name: a PDF reader finds its objects.
void check_pdf(const std::string& pdf) {
    require(pdf.compare(0, 5, "%PDF-") == 0, "a PDF begins with its header");
    const std::size_t end = pdf.rfind("%%EOF");
    require(end != std::string::npos && pdf.find_first_not_of("\r\n", end + 5) == std::string::npos,
            "a PDF ends with its end marker");
    const std::size_t sx = pdf.rfind("startxref");
    require(sx != std::string::npos, "a PDF has startxref");
    const std::size_t xref = std::strtoul(pdf.c_str() + sx + 9, nullptr, 10);
    require(xref < pdf.size() && pdf.compare(xref, 4, "xref") == 0, "startxref leads to the table");
    std::size_t at = pdf.find('\n', xref) + 1;
    unsigned long first = 0, count = 0;
    require(std::sscanf(pdf.c_str() + at, "%lu %lu", &first, &count) == 2, "the table has a range");
    at = pdf.find('\n', at) + 1;
    for (unsigned long i = 0; i < count; ++i, at += 20) {
        require(at + 20 <= pdf.size(), "the table's entries are 20 bytes");
        if (pdf[at + 17] != 'n') continue;
        const std::size_t off = std::strtoul(pdf.c_str() + at, nullptr, 10);
        const std::string head = std::to_string(first + i) + " 0 obj";
        require(off < pdf.size() && pdf.compare(off, head.size(), head) == 0,
                "each entry leads to its object");
    }
}

}  // namespace

void page_writers(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return;
    const int width = data[0] % 64 + 1, height = data[1] % 64 + 1;
    const bool colour = (data[2] & 1) != 0, pdf = (data[2] & 2) != 0;
    const int pages = data[3] % 3 + 1;
    data += 4;
    size -= 4;
    const std::string path = scratch_folder() + (pdf ? "/pages.pdf" : "/pages.png");
    std::string error;
    std::unique_ptr<printer::PageWriter> writer = printer::make_page_writer(path, &error);
    require(writer != nullptr, "a writer is made for a .pdf or .png path");
    std::vector<printer::PageImage> written;
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return size == 0 ? 0 : data[at++ % size]; };
    for (int p = 0; p < pages; ++p) {
        printer::PageImage img;
        img.width = width;
        img.height = height;
        img.colour = colour;
        img.stride = colour ? width * 3 : (width + 3) & ~3;
        img.data.assign(std::size_t(img.stride) * std::size_t(height), 255);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < img.stride; ++x) {
                // Pixels are white paper, ink or a mixture.
                img.data[std::size_t(y) * img.stride + x] = next();
            }
        // Characters of the text layer, inside the page and beyond it.
        std::vector<printer::TextMark> text;
        for (int n = next() % 8; n > 0; --n)
            text.push_back({next() * 8 - 200, next() * 4 - 100, next() % 40, next() % 30, next()});
        written.push_back(img);
        require(writer->write(img, 72.0 + next(), 72.0 + next(), text, &error),
                "a page is written");
    }
    std::vector<std::string> files;
    require(writer->close(&files, &error), "the output is completed");
    if (pdf) {
        require(files.size() == 1, "a PDF is one file");
        check_pdf(file_or_empty(files[0]));
        return;
    }
    // PNG: each page reads back with its own pixels.
    require(files.size() == written.size(), "a PNG a page");
    for (std::size_t i = 0; i < files.size(); ++i) {
        printer::RgbImage back;
        require(printer::load_png(files[i], &back, &error), "a written PNG reads back");
        require(back.width == width && back.height == height, "a PNG keeps the page's size");
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                require(back.pixels[std::size_t(y) * width + x] == written[i].rgb(x, y),
                        "a PNG keeps the page's pixels");
        unlink(files[i].c_str());
    }
}
#endif

#ifdef VLS_FUZZ_BDF
void bdf_file(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::array<vlsfont::CellGlyph, 256> glyphs;
    std::string error;
    if (!vlsfont::read_bdf(text, glyphs, &error)) {
        require(!error.empty(), "a refused BDF file says why");
        return;
    }
    // Writing all 256 glyphs out and packing them costs far more than the
    // reading: one input in 16 (by its last byte) goes through that too.
    if ((data[size - 1] & 15) != 0) return;
    // What was read is written out again and reads back the same.
    std::array<vlsfont::CellGlyph, 256> again;
    require(vlsfont::read_bdf(vlsfont::write_bdf(glyphs, "fuzz"), again, &error),
            "a written BDF file reads back");
    require(again == glyphs, "a BDF file reads back the glyphs written");
    // Packed into a font file (when it fits), the font loads.
    std::vector<u8> font = vlsfont::pack(glyphs, &error);
    if (font.empty()) return;
    FakePlatform fake;
    fake.files["FONT1"] = as_string(font);
    Run run(fake);
    require(load_font(run.font, run.services.fonts, '1', ' ') == 0, "a packed font loads");
}
#endif

namespace {

constexpr std::array kTargets = {
    Target{"program", program_input},  Target{"formatter", formatter_input},
    Target{"font", font_file},         Target{"encoding", encoding_input},
#ifdef VLS_FUZZ_PRINTER
    Target{"printer", printer_stream}, Target{"writers", page_writers},
#endif
#ifdef VLS_FUZZ_BDF
    Target{"bdf", bdf_file},
#endif
};

}  // namespace

const Target* find_target(std::string_view name) {
    for (const Target& t : kTargets)
        if (t.name == name) return &t;
    return nullptr;
}

std::size_t target_count() {
    return kTargets.size();
}
const Target& target(std::size_t i) {
    return kTargets[i];
}

}  // namespace vls::fuzz
