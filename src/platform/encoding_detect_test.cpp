#include "platform/encoding_detect.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input_encoding.h"

namespace vls {
namespace {

namespace fs = std::filesystem;

// `utf8` in `encoding`, what the set lacks transliterated as a file in it
// would have it ("EUR", "oe", '"'); empty when even that fails.
std::string encode(const std::string& utf8, const std::string& encoding) {
    iconv_t cd = iconv_open((encoding + "//TRANSLIT").c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out(utf8.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(utf8.data());
    char* dst = out.data();
    std::size_t left = utf8.size(), room = out.size();
    const std::size_t r = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return {};
    out.resize(out.size() - room);
    return out;
}

std::string convert(const std::string& encoding, const std::string& in) {
    InputDecoder d(encoding);
    std::vector<u8> out;
    d.feed(reinterpret_cast<const u8*>(in.data()), in.size(), out);
    d.finish(out);
    return std::string(out.begin(), out.end());
}

struct Text {
    std::string language, utf8;
};

std::vector<Text> corpus() {
    std::vector<Text> texts;
    for (const auto& e :
         fs::directory_iterator(fs::path(VLS_SOURCE_DIR) / "tests/encoding/corpus")) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        texts.push_back({e.path().stem().string(), s.str()});
    }
    std::sort(texts.begin(), texts.end(),
              [](const Text& a, const Text& b) { return a.language < b.language; });
    return texts;
}

struct Form {
    const char* encoding;  // what the file is in
    const char* bom;       // the byte-order mark it starts with
};
constexpr Form kForms[] = {
    {"UTF-8", ""},
    {"UTF-8", "\xEF\xBB\xBF"},
    {"UTF-16LE", "\xFF\xFE"},
    {"UTF-16BE", "\xFE\xFF"},
    {"CP437", ""},
    {"CP850", ""},
    {"WINDOWS-1252", ""},
    {"ISO-8859-1", ""},
    {"ISO-8859-15", ""},
};

// Letters in each set: a whole letter in each language, read by "auto",
// prints as it does read in the set it was written in.
TEST(EncodingDetect, RealTextsInEachSet) {
    const std::vector<Text> texts = corpus();
    ASSERT_GE(texts.size(), 8u);
    for (const Form& f : kForms)
        for (const Text& t : texts) {
            const std::string file = f.bom + encode(t.utf8, f.encoding);
            ASSERT_GT(file.size(), 100u) << t.language << " " << f.encoding;
            const std::string bare = file.substr(std::string(f.bom).size());
            EXPECT_EQ(convert("auto", file), convert(f.encoding, f.bom[0] ? file : bare))
                << t.language << " in " << f.encoding << (f.bom[0] ? " with its mark" : "");
        }
}

// Single lines: the fewer the letters, the less there is to go by. Each
// line that holds a letter beyond ASCII, on its own.
TEST(EncodingDetect, SingleLines) {
    int lines = 0, right = 0;
    for (const Form& f : kForms) {
        if (f.bom[0] != 0 || std::string(f.encoding) == "UTF-8") continue;
        for (const Text& t : corpus()) {
            std::istringstream in(t.utf8);
            for (std::string line; std::getline(in, line);) {
                const std::string file = encode(line + "\n", f.encoding);
                bool high = false;
                for (char c : file) high |= static_cast<unsigned char>(c) >= 0x80;
                if (!high) continue;
                ++lines;
                if (convert("auto", file) == convert(f.encoding, file))
                    ++right;
                else
                    std::printf("misread: %s in %s: %s\n", t.language.c_str(), f.encoding,
                                line.c_str());
            }
        }
    }
    std::printf("%d of %d single lines read right\n", right, lines);
    EXPECT_GE(right * 100, lines * 99);
}

// The code page 437 files of the tests, frames and accents, and short
// lines that have only a few letters to go by.
TEST(EncodingDetect, FramesAccentsAndShortLines) {
    for (const char* name : {"sample.cp437.txt", "frame.cp437.txt"}) {
        std::ifstream in(fs::path(VLS_SOURCE_DIR) / "tests/encoding" / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_EQ(convert("auto", s.str()), s.str()) << name;
    }
    struct Case {
        std::string text;
        SingleByteSet set;
    } cases[] = {
        {"Gr\xfc\xdf"
         "e aus K\xf6ln\n",
         SingleByteSet::iso8859_1},
        {"Gr\x81\xe1"
         "e aus K\x94ln\n",
         SingleByteSet::cp437},
        {"\x93Gr\xfc\xdf"
         "e\x94 \x96 5 \x80\n",
         SingleByteSet::windows1252},
        {"c\xbdur, 5 \xa4\n", SingleByteSet::iso8859_15},
        {"S\x9bren J\x9brgensen\n", SingleByteSet::cp850},
        {"\xc9\xcd\xcd\xbb\n\xba\x82t\x82\xba\n\xc8\xcd\xcd\xbc\n", SingleByteSet::cp437},
        {"caf\xe9\n", SingleByteSet::iso8859_1},
        {"caf\x82\n", SingleByteSet::cp437},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(single_byte_name(guess_single_byte(reinterpret_cast<const u8*>(c.text.data()),
                                                        c.text.size())),
                     single_byte_name(c.set))
            << c.text;
}

}  // namespace
}  // namespace vls
