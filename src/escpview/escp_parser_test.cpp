#include "escpview/escp_parser.h"

#include <gtest/gtest.h>

#include "escpview/test_support.h"

namespace vls::escpview {
namespace {

// Writes the events as text: "c41" a character, "k0A" a control code,
// "E3(18)" a command and its arguments (a list's values after them), "g80"
// a graphics column.
class Log : public EscpHandler {
  public:
    std::string out;
    void on_char(std::uint8_t c) override { add("c", &c, 1); }
    void on_control(std::uint8_t c) override { add("k", &c, 1); }
    void on_escape(const EscCommand& cmd, const std::uint8_t* a, int n) override {
        out += std::string(out.empty() ? "" : " ") + "E" + char(cmd.code) + "(" +
               describe_bytes(a, n) + ")";
    }
    void on_graphics_column(std::uint8_t bits) override { add("g", &bits, 1); }

  private:
    void add(const char* tag, const std::uint8_t* b, int n) {
        out += std::string(out.empty() ? "" : " ") + tag + describe_bytes(b, n);
    }
};

struct Case {
    const char* name;
    Bytes input;
    std::string events;
    long skipped;
};

TEST(EscpParser, SplitsTheStream) {
    const Case cases[] = {
        {"text and controls", text("A") + bytes({0x0D, 0x0A, 0xC9}), "c41 k0D k0A cC9", 0},
        {"fixed arguments", bytes({0x1B, '3', 0x18, 0x1B, '@', 'B'}), "E3(18) E@() c42", 0},
        {"form length in lines and inches", bytes({0x1B, 'C', 66, 0x1B, 'C', 0, 11}),
         "EC(42) EC(00 0B)", 0},
        // Data that ends right before a printable byte must not swallow it.
        {"graphics then text", graphics('Z', bytes({0x80, 0x01})) + text("x"),
         "EZ(02 00) g80 g01 c78", 0},
        {"ESC * density and data", graphics('*', bytes({0x1B}), 3) + text("y"),
         "E*(03 01 00) gESC c79", 0},
        {"zero columns", graphics('K', {}) + text("z"), "EK(00 00) c7A", 0},
        {"tab list ends at NUL", bytes({0x1B, 'D', 8, 16, 0, 'q'}), "ED(08 10) c71", 0},
        // Unknown and foreign commands go by their lengths; the rest prints.
        {"24-pin graphics skipped", bytes({0x1B, '*', 39, 2, 0, 1, 2, 3, 4, 5, 6, 'a'}), "c61", 1},
        {"any 24-dot density skipped", bytes({0x1B, '*', 35, 2, 0, 1, 2, 3, 4, 5, 6, 'a'}), "c61",
         1},
        {"9-pin graphics skipped", bytes({0x1B, '^', 0, 2, 0, 1, 2, 3, 4, 'b'}), "c62", 1},
        {"extended command skipped", bytes({0x1B, '(', 'U', 1, 0, 10, 'c'}), "c63", 1},
        {"user characters skipped", bytes({0x1B, '&', 0, 'A', 'B'}) + Bytes(24, 7) + text("d"),
         "c64", 1},
        {"unknown command", bytes({0x1B, 'z', 'e'}), "c65", 1},
        {"unknown density skips a byte a column", bytes({0x1B, '*', 9, 2, 0, 'Z', 'Z', 'f'}), "c66",
         1},
        // ESC . c v h m n: m rows of n dots, a byte each 8 dots.
        {"raster graphics skipped", bytes({0x1B, '.', 0, 10, 10, 2, 10, 0, 1, 2, 3, 4, 'g'}), "c67",
         1},
        {"vertical tab lists end at NUL", bytes({0x1B, 'B', 6, 12, 0, 0x1B, 'b', 1, 6, 0, 'h'}),
         "EB(06 0C) Eb(01 06) c68", 0},
        // A list longer than the printer holds ends there; the rest is text.
        {"tab list at its capacity", bytes({0x1B, 'D'}) + repeat(bytes({7}), 33) + text("i"),
         ("ED(" + describe_bytes(repeat(bytes({7}), 32).data(), 32) + ") k07 c69"), 0},
        {"cut short at the end", bytes({0x1B, 'Z', 5, 0, 1, 2}), "EZ(05 00) g01 g02", 1},
    };
    for (const Case& c : cases) {
        Log log;
        Diagnostics d;
        EscpParser parser(log, d);
        parser.feed(c.input.data(), c.input.size());
        parser.finish();
        EXPECT_EQ(log.out, c.events) << c.name;
        EXPECT_EQ(d.count, c.skipped) << c.name;
    }
}

TEST(EscpParser, ChunkingDoesNotMatter) {
    const Bytes input = bytes({0x1B, 'C', 0, 11}) + graphics('*', bytes({1, 2, 3}), 1) +
                        bytes({0x1B, 'D', 4, 0}) + text("ok");
    Log whole, bytewise;
    Diagnostics d1, d2;
    EscpParser a(whole, d1), b(bytewise, d2);
    a.feed(input.data(), input.size());
    for (std::uint8_t byte : input) b.feed(&byte, 1);
    EXPECT_EQ(whole.out, bytewise.out);
}

TEST(EscpParser, ReportsTheFirstFewWithOffsets) {
    Log log;
    Diagnostics d;
    EscpParser parser(log, d);
    const Bytes input = text("ab") + repeat(bytes({0x1B, 'j', 3}), 8);
    parser.feed(input.data(), input.size());
    // ESC j has a known length but is handled by the printer, not the parser.
    EXPECT_EQ(d.count, 0);
    const Bytes unknown = repeat(bytes({0x1B, 0x7F}), 7);
    parser.feed(unknown.data(), unknown.size());
    EXPECT_EQ(d.count, 7);
    ASSERT_EQ(d.first.size(), std::size_t(Diagnostics::kKept));
    EXPECT_EQ(d.first[0], "unknown command ESC 7F at byte 26");
}

}  // namespace
}  // namespace vls::escpview
