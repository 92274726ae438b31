#include "devices/escp_device.h"

#include <array>

#include "devices/devices.h"

namespace vls {

namespace {

constexpr u8 kEsc = 0x1B;
constexpr u8 kSi = 0x0F;   // condensed
constexpr u8 kDc2 = 0x12;  // cancel condensed
constexpr u8 kCr = 0x0D;
constexpr u8 kLf = 0x0A;
constexpr u8 kFf = 0x0C;

}  // namespace

void EscpDevice::time_out() {
    report_printer_time_out(platform_);
    throw PrinterTimedOut{};
}

void EscpDevice::put(u8 b) {
    // Only a status of exactly 01h is a time-out; other bits (paper out,
    // I/O error) are not looked at.
    if (platform_.printer_output(port_, b) == kPrinterTimeOut) time_out();
}

void EscpDevice::put(const u8* data, std::size_t n) {
    // The platform stops at a byte that timed out.
    std::size_t sent = 0;
    if (platform_.printer_write(port_, data, n, sent) == kPrinterTimeOut) time_out();
}

void EscpDevice::esc(u8 command) {
    put(kEsc);
    put(command);
}

void EscpDevice::esc(u8 command, u8 n) {
    esc(command);
    put(n);
}

void EscpDevice::advance(u32 n) {
    job_position_ += n;
    form_position_ = (form_position_ + n) % form_length_;
}

// The paper movement of a byte the program sends: a line feed at the line
// spacing, a form feed to the top of the next form (a whole form when the
// paper stands at one).
void EscpDevice::follow(u8 b) {
    if (b == kLf) {
        advance(spacing_);
    } else if (b == kFf) {
        job_position_ += form_length_ - form_position_;
        form_position_ = 0;
    }
}

void EscpDevice::emphasis(bool on) {
    esc(on ? 'E' : 'F');
}
void EscpDevice::underline(bool on) {
    esc('-', on ? 1 : 0);
}
void EscpDevice::double_width(bool on) {
    esc('W', on ? 1 : 0);
}
void EscpDevice::superscript() {
    esc('S', 0);
}
void EscpDevice::subscript() {
    esc('S', 1);
}
void EscpDevice::cancel_script() {
    esc('T');
}
void EscpDevice::pitch_10() {
    put(kDc2);
    esc('P');
}
void EscpDevice::pitch_12() {
    put(kDc2);
    esc('M');
}
void EscpDevice::pitch_17() {
    put(kSi);
}
void EscpDevice::proportional(bool on) {
    if (on) put(kDc2);
    esc('p', on ? 1 : 0);
}

void EscpDevice::text(u8 c) {
    follow(c);
    put(c);
}

void EscpDevice::colour(u8 n) {
    esc('r', n);
}

void EscpDevice::line_spacing(u8 n) {
    spacing_ = n;
    esc('3', n);
}

void EscpDevice::line_spacing_8lpi() {
    spacing_ = 27;
    esc('0');
}

void EscpDevice::form_feed() {
    follow(kFf);
    put(kFf);
}

void EscpDevice::raw(u8 c) {
    put(c);
}

void EscpDevice::graphics_pass(Density density, int blanks, int shift, const u8* data,
                               int columns) {
    // The head in one write, the data in another (a pass is up to 1920
    // bytes, sent as it lies in the band).
    std::array<u8, 1 + 80 + 4> head;
    std::size_t at = 0;
    head[at++] = kCr;
    for (int i = 0; i < blanks && at < 81; ++i) head[at++] = ' ';
    head[at++] = kEsc;
    head[at++] = static_cast<u8>(density);
    head[at++] = low8(columns);
    head[at++] = low8(columns >> 8);
    put(head.data(), at);
    for (int i = 0; i < shift; ++i) put(0);
    if (columns > shift) put(data, static_cast<std::size_t>(columns - shift));
}

void EscpDevice::feed(i16 n, u8 spacing) {
    // n is at most 32767: 128 steps of 255, one of the rest, the restore.
    std::array<u8, 4 * 129 + 3> bytes;
    std::size_t at = 0;
    auto step = [&](u8 amount) {
        bytes[at++] = kEsc;
        bytes[at++] = '3';
        bytes[at++] = amount;
        bytes[at++] = kLf;
        advance(amount);
    };
    for (int q = n / 255; q > 0 && at + 4 <= 4 * 129; --q) step(0xFF);
    if (int r = n % 255; r != 0) step(low8(r));
    bytes[at++] = kEsc;
    bytes[at++] = '3';
    bytes[at++] = spacing;
    spacing_ = spacing;
    put(bytes.data(), at);
}

void EscpDevice::flush() {
    if (platform_.printer_flush() == kPrinterTimeOut) time_out();
}

}  // namespace vls
