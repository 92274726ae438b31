/*
 * Runs the strict number parsers and the walk over argv through tables of inputs. The number tests
 * call parse_integer and parse_decimal directly. The other two go through parse_words, which
 * builds an argv, parses it with a fixed option table and returns the result, the error and a log.
 * Handlers and plain words append to that one log as they are met, so it shows both the order of
 * application and where parsing stopped.
 */
#include "base/args.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vls::args {
namespace {

TEST(Args, IntegersAreWholeWordsWithinTheirRange) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"0", true, 0},           {"8", true, 8},   {"-3", true, -3},  {"2x", false, 0},
                 {"", false, 0},           {" 2", false, 0}, {"2 ", false, 0},  {"+2", false, 0},
                 {"9", false, 0},          {"-4", false, 0}, {"0x2", false, 0}, {"1.5", false, 0},
                 {"99999999999", false, 0}};
    for (const Case& c : cases) {
        // 42 lies outside the range -3 to 8, so a target that was written to can't be mistaken for
        // one left alone.
        int v = 42;
        EXPECT_EQ(parse_integer(c.text, -3, 8, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 42) << c.text << ": a refused value leaves the target";
    }
    std::uint8_t small = 0;
    // from_chars reports 256 as out of range for the type; wrapped to 0 it would have passed the
    // limits 0 to 255.
    EXPECT_FALSE(parse_integer<std::uint8_t>("256", 0, 255, small)) << "past the type";
}

TEST(Args, DecimalsAreFiniteWholeWordsWithinTheirRange) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"9", true, 9},      {"0.75", true, 0.75}, {"1e1", true, 10}, {"9pt", false, 0},
                 {"", false, 0},      {"inf", false, 0},    {"nan", false, 0}, {"0", false, 0},
                 {"100.5", false, 0}, {".", false, 0}};
    for (const Case& c : cases) {
        double v = -1;
        // The lower limit 0.01 is what refuses "0". "inf" and "nan" are spellings from_chars
        // accepts, so their rows depend on the isfinite test.
        EXPECT_EQ(parse_decimal(c.text, 0.01, 100, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// Runs the parser over `words` with a small table; the applied options and
// the plain words are written to a log in the order met.
struct Outcome {
    bool ok;
    std::string log, error;
};
Outcome parse_words(std::vector<std::string> words) {
    // Index 0 stands for the program name; parse starts at 1 and does not touch it, so the
    // const_cast is harmless.
    std::vector<char*> argv{const_cast<char*>("prog")};
    // The pointers lead into words, which is this function's own copy and is not resized, so they
    // hold until parse returns.
    for (std::string& w : words) argv.push_back(w.data());
    Outcome r;
    int repeat = 0;
    std::string dir;
    // Wraps a handler so that its value is logged after it was accepted; a refused value leaves no
    // trace in the log. The wrapper refers to r, so it must not outlive this call.
    auto logged = [&r](const char* what, Handler h) -> Handler {
        return [&r, what, h](std::string_view v, std::string& e) {
            if (!h(v, e)) return false;
            r.log += std::string(what) + "(" + std::string(v) + ") ";
            return true;
        };
    };
    bool quiet = false;
    const Option options[] = {
        {"--repeat", Takes::value, "N", logged("repeat", integer(repeat, 1, 8))},
        {"--dir", Takes::after_equals, "DIR", logged("dir", text(dir))},
        {"--quiet", Takes::nothing, "", logged("quiet", flag(quiet))},
        {"-o", Takes::value, "FILE", logged("o", text(dir))},
    };
    r.ok = parse(
        static_cast<int>(argv.size()), argv.data(), 1, options,
        [&r](std::string_view w, std::string&) {
            r.log += "word(" + std::string(w) + ") ";
            return true;
        },
        r.error);
    return r;
}

TEST(Args, OptionsAndWordsInTheOrderGiven) {
    struct Case {
        std::vector<std::string> words;
        const char* log;
    } cases[] = {
        {{"a", "--repeat", "2", "b", "--repeat=3"}, "word(a) repeat(2) word(b) repeat(3) "},
        {{"--dir=x", "-o", "out", "--quiet"}, "dir(x) o(out) quiet() "},
        {{"-", "/D", "LPT1"}, "word(-) word(/D) word(LPT1) "},
        {{"--", "--quiet", "-o", "--"}, "word(--quiet) word(-o) word(--) "},
        {{"--repeat", "--"}, ""},  // refused below: "--" is not a number
        {{"-o", "-x"}, "o(-x) "},  // a value may begin with "-"
    };
    for (const Case& c : cases) {
        Outcome r = parse_words(c.words);
        // An empty log marks a row that must be refused. In "--repeat --" the second word is taken
        // as the option's value and does not end the options.
        if (std::string(c.log).empty()) {
            EXPECT_FALSE(r.ok) << c.words[0];
            continue;
        }
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.log, c.log);
    }
}

// Each row gives the exact message and what had been applied by then: in the first, "a" is logged
// and "b" is not reached. "-ofile" is unknown because names are matched whole, and "--unknown=3"
// is reported without its value because the name is cut at the '='.
TEST(Args, MistakesNameTheWordAndStopThere) {
    struct Case {
        std::vector<std::string> words;
        const char* error;
        const char* log;  // what was applied before the mistake
    } cases[] = {
        {{"a", "-h", "b"}, "unknown option '-h'", "word(a) "},
        {{"--quie"}, "unknown option '--quie'", ""},
        {{"--quiet=yes"}, "--quiet takes no value", ""},
        {{"--unknown=3"}, "unknown option '--unknown'", ""},
        {{"-ofile"}, "unknown option '-ofile'", ""},
        {{"--repeat", "2x"}, "--repeat wants a whole number from 1 to 8, not '2x'", ""},
        {{"--repeat=0"}, "--repeat wants a whole number from 1 to 8, not '0'", ""},
        {{"--repeat"}, "--repeat needs a value", ""},
        {{"--dir", "x"}, "--dir takes its value after '=': --dir=DIR", ""},
        {{"--dir="}, "--dir wants a value, not an empty one", ""},
    };
    for (const Case& c : cases) {
        Outcome r = parse_words(c.words);
        EXPECT_FALSE(r.ok) << c.error;
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.log, c.log) << c.error;
    }
}

}  // namespace
}  // namespace vls::args
