// How often "auto" reads a text in the set it was written in, against the
// uchardet library given the same bytes: the letters of tests/encoding/
// corpus, whole and line by line, in each set. A text counts as read right
// when it prints as it does read in its own set.
//
//   build/bench/vls_detect_accuracy [CORPUS_DIR]
#include <iconv.h>
#include <uchardet.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input_encoding.h"

namespace {

namespace fs = std::filesystem;

// Gives an empty string when iconv does not know the set or the conversion fails. With //TRANSLIT,
// a character the set lacks may be replaced by a similar one instead of failing.
std::string encode(const std::string& utf8, const std::string& encoding) {
    iconv_t cd = iconv_open((encoding + "//TRANSLIT").c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // Four bytes out for each byte in, and 16 to spare; a conversion that needs more fails and
    // gives the empty string.
    std::string out(utf8.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(utf8.data());
    char* dst = out.data();
    std::size_t left = utf8.size(), room = out.size();
    const std::size_t r = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return {};
    // iconv has lowered room by what it wrote: for 10 bytes in, the buffer has 56, and 46 left
    // over means 10 written.
    out.resize(out.size() - room);
    return out;
}

// The CP437 bytes the decoder makes of the text, fed in one piece. Comparing these, and not the
// names of sets, lets a guess count as right when it names another set that prints the same.
std::string printed(const std::string& encoding, const std::string& in) {
    vls::InputDecoder d(encoding);
    std::vector<vls::u8> out;
    d.feed(reinterpret_cast<const vls::u8*>(in.data()), in.size(), out);
    d.finish(out);
    return std::string(out.begin(), out.end());
}

// uchardet's answer as a set our decoder reads; the bytes as they stand
// (code page 437) when it has none.
std::string uchardet_guess(const std::string& bytes) {
    uchardet_t u = uchardet_new();
    uchardet_handle_data(u, bytes.data(), bytes.size());
    uchardet_data_end(u);
    // The name belongs to the detector, so it is copied before uchardet_delete.
    std::string name = uchardet_get_charset(u);
    uchardet_delete(u);
    // Plain ASCII bytes stand for the same characters in code page 437, so this answer loses
    // nothing.
    if (name.empty() || name == "ASCII") return "CP437";
    if (!vls::encoding_known(name)) return "CP437";
    return name;
}

struct Tally {
    int right = 0, all = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // The default folder is relative, so without an argument the program has to start in the top
    // of the source tree.
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("tests/encoding/corpus");
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        texts.emplace_back(e.path().stem().string(), s.str());
    }
    // A directory is listed in no fixed order; sorting by name keeps the rows the same from run to
    // run.
    std::sort(texts.begin(), texts.end());
    // Each set with the byte order mark to put in front of the text, empty for none. The mark is
    // written here because iconv adds none when the byte order is part of the set's name.
    const std::pair<const char*, const char*> forms[] = {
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
    std::printf("%-18s %-4s  %-12s %-12s\n", "set", "", "auto", "uchardet");
    Tally all_ours, all_theirs, lines_ours, lines_theirs;
    for (const auto& [encoding, bom] : forms) {
        const std::string form = std::string(encoding) + (bom[0] ? "+BOM" : "");
        for (const auto& [language, utf8] : texts) {
            const std::string file = bom + encode(utf8, encoding);
            // The measure is the encoded file read in its own set, not the UTF-8 original, so what
            // //TRANSLIT replaced counts against neither side.
            const std::string want = printed(encoding, file);
            const bool ours = printed("auto", file) == want;
            const bool theirs = printed(uchardet_guess(file), file) == want;
            all_ours.right += ours;
            all_theirs.right += theirs;
            ++all_ours.all;
            ++all_theirs.all;
            Tally lo, lt;
            // Only the six forms without a mark are tried by line, as a mark stands just at the
            // start of a file. The others show 0/0 in these columns and add nothing to the line
            // totals.
            if (bom[0] == 0) {
                std::istringstream in(utf8);
                for (std::string line; std::getline(in, line);) {
                    const std::string bytes = encode(line + "\n", encoding);
                    // A line of ASCII alone reads the same in all six sets and would only raise
                    // both scores. A line that could not be encoded is empty and is skipped here
                    // too.
                    if (std::none_of(bytes.begin(), bytes.end(),
                                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                        continue;
                    const std::string w = printed(encoding, bytes);
                    lo.right += printed("auto", bytes) == w;
                    lt.right += printed(uchardet_guess(bytes), bytes) == w;
                    ++lo.all;
                    ++lt.all;
                }
            }
            lines_ours.right += lo.right;
            lines_ours.all += lo.all;
            lines_theirs.right += lt.right;
            lines_theirs.all += lt.all;
            std::printf("%-18s %-4s  %-5s %2d/%-2d   %-5s %2d/%-2d\n", form.c_str(),
                        language.c_str(), ours ? "right" : "WRONG", lo.right, lo.all,
                        theirs ? "right" : "WRONG", lt.right, lt.all);
        }
    }
    std::printf("\nwhole texts: auto %d/%d, uchardet %d/%d\n", all_ours.right, all_ours.all,
                all_theirs.right, all_theirs.all);
    std::printf("single lines: auto %d/%d, uchardet %d/%d\n", lines_ours.right, lines_ours.all,
                lines_theirs.right, lines_theirs.all);
}
