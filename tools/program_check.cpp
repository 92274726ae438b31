#include "program_check.h"

#include <memory>
#include <string>

#include "fonts/font_loader.h"
#include "platform/fake_platform.h"

namespace vlsfont {

bool program_loads(const std::vector<vls::u8>& bytes) {
    vls::FakePlatform fake;
    fake.files["FONT1"] = std::string(bytes.begin(), bytes.end());
    auto font = std::make_unique<vls::FontState>();
    return vls::load_font(*font, fake, '1', ' ');
}

}  // namespace vlsfont
