#include "program_check.h"

#include <memory>
#include <string>

#include "fonts/font_loader.h"
#include "platform/fake_platform.h"

namespace vlsfont {

bool program_loads(const std::vector<vls::u8>& bytes) {
    vls::FakePlatform fake;
    fake.files["FONT1"] = std::string(bytes.begin(), bytes.end());
    auto run = std::make_unique<vls::Run>(fake);
    return vls::load_font(*run, '1', ' ') == 0;
}

}  // namespace vlsfont
