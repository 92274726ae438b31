#include "cups/escp_walk.h"

namespace vls::cups {

namespace {

constexpr unsigned char kEsc = 0x1b;

// What follows a command's fixed arguments.
enum class Follows : std::uint8_t {
    nothing,
    inches,      // ESC C 0 n: after a 0, the form length in inches, one byte more
    columns,     // ESC K/L/Y/Z nL nH: nL + 256 nH columns of one byte
    bit_image,   // ESC * m nL nH: columns of one byte, of 3 or 6 in other heads' densities
    nine_pin,    // ESC ^ m nL nH: columns of two bytes
    characters,  // ESC & 0 n m: 12 bytes for each character n to m
    sized,       // ESC ( c nL nH: nL + 256 nH bytes
    raster,      // ESC . c v h m nL nH: m rows of nL + 256 nH dots
    tabs,        // tab stops up to a NUL, at most 32
    lines,       // vertical tab stops up to a NUL, at most 16
};

struct EscpCommand {
    unsigned char code;
    std::uint8_t args;  // fixed argument bytes
    Follows follows;
};

// The commands that take arguments or data; every other takes none.
constexpr EscpCommand kCommands[] = {
    // Type styles and character sets.
    {'!', 1, Follows::nothing},
    {'-', 1, Follows::nothing},
    {'W', 1, Follows::nothing},
    {'S', 1, Follows::nothing},
    {'p', 1, Follows::nothing},
    {'r', 1, Follows::nothing},
    {' ', 1, Follows::nothing},
    {'R', 1, Follows::nothing},
    {'t', 1, Follows::nothing},
    {'x', 1, Follows::nothing},
    {'k', 1, Follows::nothing},
    {'I', 1, Follows::nothing},
    {'%', 1, Follows::nothing},
    {':', 3, Follows::nothing},
    {'&', 3, Follows::characters},
    // Vertical movement and the form.
    {'3', 1, Follows::nothing},
    {'A', 1, Follows::nothing},
    {'J', 1, Follows::nothing},
    {'j', 1, Follows::nothing},
    {'C', 1, Follows::inches},
    {'N', 1, Follows::nothing},
    {'B', 0, Follows::lines},
    {'b', 1, Follows::lines},
    {'/', 1, Follows::nothing},
    // Horizontal movement, margins and tabs.
    {'l', 1, Follows::nothing},
    {'Q', 1, Follows::nothing},
    {'$', 2, Follows::nothing},
    {'\\', 2, Follows::nothing},
    {'e', 2, Follows::nothing},
    {'f', 2, Follows::nothing},
    {'D', 0, Follows::tabs},
    // Dot graphics.
    {'K', 2, Follows::columns},
    {'L', 2, Follows::columns},
    {'Y', 2, Follows::columns},
    {'Z', 2, Follows::columns},
    {'*', 3, Follows::bit_image},
    {'^', 3, Follows::nine_pin},
    {'?', 2, Follows::nothing},
    {'(', 3, Follows::sized},
    {'.', 6, Follows::raster},
    // Printing settings.
    {'U', 1, Follows::nothing},
    {'s', 1, Follows::nothing},
    {'a', 1, Follows::nothing},
    {'i', 1, Follows::nothing},
    {'w', 1, Follows::nothing},
    {'q', 1, Follows::nothing},
    {'+', 1, Follows::nothing},
    {'m', 1, Follows::nothing},
    {'c', 2, Follows::nothing},
    {'X', 3, Follows::nothing},
    {0x19, 1, Follows::nothing},
};

// Each code's place in kCommands plus one; 0 for a command without arguments.
constexpr auto kIndex = [] {
    std::array<std::uint8_t, 256> index{};
    for (std::size_t i = 0; i < std::size(kCommands); ++i)
        index[kCommands[i].code] = static_cast<std::uint8_t>(i + 1);
    return index;
}();
static_assert(std::size(kCommands) < 255);

const EscpCommand* find_command(unsigned char code) {
    const std::uint8_t at = kIndex[code];
    return at != 0 ? &kCommands[at - 1] : nullptr;
}

std::size_t word_at(const unsigned char* a) {
    return std::size_t{a[0]} | std::size_t{a[1]} << 8;
}

// The data bytes that follow the arguments a of a command of kind f.
std::size_t data_length(Follows f, const unsigned char* a) {
    switch (f) {
        case Follows::columns:
            return word_at(a);
        case Follows::bit_image: {
            const unsigned m = a[0];
            const std::size_t per_column = m == 32 || m == 33 || (m >= 38 && m <= 40) ? 3
                                           : m >= 71 && m <= 73                       ? 6
                                                                                      : 1;
            return word_at(a + 1) * per_column;
        }
        case Follows::nine_pin:
            return word_at(a + 1) * 2;
        case Follows::characters:
            return a[2] >= a[1] ? (std::size_t{a[2]} - a[1] + 1) * 12 : 0;
        case Follows::sized:
            return word_at(a + 1);
        case Follows::raster:
            return (word_at(a + 4) + 7) / 8 * a[3];
        default:
            return 0;
    }
}

}  // namespace

EscpByte EscpWalk::step(unsigned char b) {
    switch (state_) {
        case State::text:
            if (b != kEsc) return EscpByte::text;
            state_ = State::code;
            return EscpByte::escape;
        case State::code: {
            command_ = b;
            have_ = 0;
            const EscpCommand* c = find_command(b);
            want_ = c != nullptr ? c->args : 0;
            if (want_ > 0)
                state_ = State::arguments;
            else
                arguments_read();
            return EscpByte::code;
        }
        case State::arguments:
            args_[have_++] = b;
            if (have_ == want_) arguments_read();
            return EscpByte::argument;
        case State::data:
            if (--remaining_ == 0) state_ = State::text;
            return EscpByte::data;
        case State::list:
            if (b == 0) {
                state_ = State::text;
                return EscpByte::data;
            }
            if (remaining_ == 0) {
                // A list longer than the printer holds ends at its capacity.
                state_ = State::text;
                return step(b);
            }
            --remaining_;
            return EscpByte::data;
    }
    return EscpByte::text;
}

void EscpWalk::arguments_read() {
    state_ = State::text;
    const EscpCommand* c = find_command(command_);
    if (c == nullptr) return;
    switch (c->follows) {
        case Follows::inches:
            if (have_ == 1 && args_[0] == 0) {
                want_ = 2;
                state_ = State::arguments;
            }
            return;
        case Follows::tabs:
            remaining_ = 32;
            state_ = State::list;
            return;
        case Follows::lines:
            remaining_ = 16;
            state_ = State::list;
            return;
        default:
            remaining_ = data_length(c->follows, args_.data());
            if (remaining_ > 0) state_ = State::data;
            return;
    }
}

}  // namespace vls::cups
