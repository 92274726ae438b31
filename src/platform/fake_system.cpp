/*
 * Fills the fake's command line from a string, replacing the previous one entirely.
 */
#include "platform/fake_system.h"

#include <algorithm>

#include "platform/name_field.h"

namespace vls {

void FakeSystem::set_command_tail(const std::string& tail) {
    cmd = CommandLine{};
    cmd.tail_length = static_cast<u8>(std::min<std::size_t>(tail.size(), 127));
    std::copy_n(tail.begin(), cmd.tail_length, cmd.tail.begin());
    cmd.tail[cmd.tail_length] = '\r';
    std::size_t i = parse_name_field(tail, 0, cmd.first);
    // Continues at the index where the first field's parse stopped.
    parse_name_field(tail, i, cmd.second);
}

}  // namespace vls
