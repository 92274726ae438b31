// The formatter tests' records of formatter_fixture.h (a *_fixture.cpp
// builds into the tests only).
#include "formatter/formatter_fixture.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/text.h"
#include "formatter/dispatch.h"
#include "formatter/filling.h"

namespace vls {

FormatterFixture::FormatterFixture() : StreamFixture(Setup::kDirect) {
    lines(".EN\n");
}

// A test using this must hand over ".EN" itself to start the formatter.
FormatterFixture::FormatterFixture(Setup setup) : StreamFixture(setup) {}

bool FormatterFixture::lines(std::string_view text) {
    // Characters take indexes 1 to 249, the LF at most 250 and the NUL 251, which fills the 252
    // bytes.
    constexpr std::size_t kLineMax = 249;
    std::array<u8, 252> input{};  // 1-based: the characters, LF, NUL
    std::size_t at = 1;
    auto hand_on = [&] {
        input[at++] = '\n';
        input[at] = 0;
        at = 1;
        return dispatch_line(formatting, TextRef(input));
    };
    for (char ch : text) {
        const u8 c = static_cast<u8>(ch);
        if (c == '\r' || c == 0) continue;
        // Leaves only the loop, so characters already collected are still handed on below.
        if (c == 0x1A) break;
        if (c == '\n') {
            if (!hand_on()) return false;
            continue;
        }
        input[at++] = c;
        // A line of exactly 249 characters is handed on here, and its own LF then yields an extra
        // empty line.
        if (at > kLineMax && !hand_on()) return false;
    }
    return at == 1 || hand_on();
}

std::string FormatterFixture::print(std::string_view text) {
    // The result is ignored: the document is finished even after a failed line.
    lines(text);
    finish_document(formatting);
    return out();
}

std::vector<Golden> goldens() {
    namespace fs = std::filesystem;
    const fs::path golden = fs::path(VLS_SOURCE_DIR) / "tests/golden";
    std::vector<Golden> all;
    for (const auto& e : fs::directory_iterator(golden))
        if (e.path().extension() == ".in")
            all.push_back({e.path(), fs::path(e.path()).replace_extension(".out")});
    // Directory iteration has no fixed order, so sorting keeps the test order stable.
    std::sort(all.begin(), all.end(),
              [](const Golden& a, const Golden& b) { return a.input.string() < b.input.string(); });
    return all;
}

std::string golden_name(const testing::TestParamInfo<Golden>& info) {
    std::string name = info.param.input.stem().string();
    // "a-b" becomes "a_b", as GoogleTest does not accept the dash; names that differ only in such
    // characters would collide.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

}  // namespace vls
