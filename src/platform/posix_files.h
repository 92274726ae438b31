// Files on Linux in the shape of the system's file services: file control
// blocks resolved in the current directory and the font folders, handles
// opened by path, each read through a buffer of its own. Standard input
// stands in for the input file named "-".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "platform/platform.h"

namespace vls {

class PosixFiles {
  public:
    // `input_name` is the input file's word ("-": standard input, in_fd);
    // `encoding` is the input file's character set, turned into code page
    // 437 ("auto": UTF-8 when it proves to be, else code page 437);
    // `text_start` the backslash commands put at the top of its text;
    // `code_page` the code page the text is printed in: its bytes, and its
    // font set (the folder cpN of each font folder, unless 437).
    PosixFiles(std::vector<std::string> font_dirs, std::string input_name, int in_fd,
               std::string encoding, std::string text_start = {},
               const CodePage& code_page = kCp437);
    ~PosixFiles();
    PosixFiles(const PosixFiles&) = delete;
    PosixFiles& operator=(const PosixFiles&) = delete;

    u8 fcb_open(Fcb& fcb);
    u8 fcb_close(Fcb& fcb);
    void set_transfer_address(u8* address, std::size_t room) {
        dta_ = address;
        dta_room_ = room;
    }
    u8 fcb_read_sequential(Fcb& fcb);
    bool fcb_file_stamp(const Fcb& fcb, std::uint64_t& stamp);
    bool fcb_name_stamp(const Fcb& fcb, std::uint64_t& stamp);

    bool handle_open(const u8* name, u16& handle);
    bool handle_close(u16 handle);
    bool handle_read(u16 handle, u8* buffer, u16 count, u16& bytes_read);

    // Why the input file could not be opened or read, as the system says
    // it ("No such file or directory"); empty when nothing failed.
    const std::string& input_error() const { return input_error_; }

    // Told, once a run, the character set "auto" chose for the input file
    // when it is neither UTF-8 nor plain ASCII.
    void on_auto_choice(std::function<void(const std::string& encoding)> told) {
        auto_told_ = std::move(told);
    }

    class InputFile;

  private:
    int open_file(const std::string& path, bool input);
    u8 fcb_opened(Fcb& fcb, int slot);
    void note_read_error(const InputFile& f);
    InputFile* file(std::int32_t slot);

    std::vector<std::string> font_dirs_;
    std::string input_name_;
    int in_fd_;
    std::string encoding_;
    std::string text_start_;
    const CodePage& code_page_;
    std::vector<std::unique_ptr<InputFile>> files_;  // open files by slot
    // The path each font file name was last found at by fcb_open.
    std::map<std::string, std::string, std::less<>> found_;
    u8* dta_ = nullptr;
    std::size_t dta_room_ = 0;
    std::string input_path_;  // the path the input file was opened by
    std::string input_error_;
    std::function<void(const std::string&)> auto_told_;
    bool auto_choice_told_ = false;
};

}  // namespace vls
