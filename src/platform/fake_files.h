// The files in memory, for tests: the input file and the font files come
// from one store, as on a machine, and share its one transfer address (a
// font load moves it away from the input byte). A test fills the store in
// and looks at what was opened.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vls {

class FakeFiles : public InputFiles, public FontFiles {
  public:
    // Set up by the test.
    std::map<std::string, std::string> content;  // name -> bytes
    bool fail_handle_close = false;
    bool fail_fcb_close = false;
    std::set<std::string> fail_fcb_close_of;  // names whose FCB close fails

    // Seen by the test.
    std::vector<std::string> opened;  // names opened, in order
    struct OpenFile {
        std::string name;
        std::size_t pos = 0;  // read position (handles)
        bool open = false;
    };
    std::vector<OpenFile> handles;  // index = handle - 5

    u8 fcb_open(Fcb& fcb) override;
    u8 fcb_close(Fcb& fcb) override;
    void set_transfer_address(u8* address, std::size_t room) override {
        dta_ = address;
        dta_room_ = room;
    }
    u8 fcb_read_sequential(Fcb& fcb) override;

    bool handle_open(const u8* name, u16& handle) override;
    bool handle_close(u16 handle) override;
    bool handle_read(u16 handle, u8* buffer, u16 count, u16& bytes_read) override;

  private:
    u8* dta_ = nullptr;
    std::size_t dta_room_ = 0;
    std::vector<OpenFile> fcbs_;
};

}  // namespace vls
