// The services of the machine the program runs on, in the shape the program
// uses them, one small interface a role: the system, the input file, the
// font files, the console and keys, the screen and the printer ports.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/int16.h"

namespace vls {

// A parsed file-name field: drive (0 = default), 8 name and 3 extension
// characters, upper case and padded with blanks. A missing parameter gives a
// field of blanks.
struct FileNameField {
    u8 drive = 0;
    std::array<u8, 8> name{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::array<u8, 3> ext{' ', ' ', ' '};
};

// The command line as the system hands it to a program: the tail (at most
// 127 bytes, usually beginning with the blank after the program's name) and
// the first two parameters parsed into file-name fields. A host whose
// command line is a list of words hands over the input file's word whole as
// well (NUL-ended, any length); the program then opens that name instead of
// the one it finds in the tail. Null when there is no such word.
struct CommandLine {
    u8 tail_length = 0;
    std::array<u8, 128> tail{};
    FileNameField first;
    FileNameField second;
    const u8* input_name = nullptr;
};

// A file control block as the program fills it in. `file` belongs to the
// platform (set by fcb_open); the program sets record_size and current_record.
struct Fcb {
    FileNameField field;
    // Set for the input file: its name is looked for in the current
    // directory only (font files are also looked for in the font folders),
    // and it is read as text (a host may convert its characters).
    bool input_file = false;
    u16 current_block = 0;
    u16 record_size = 128;
    u8 current_record = 0;
    std::int32_t file = -1;
};

// Results of a sequential FCB read.
inline constexpr u8 kFcbReadOk = 0;
inline constexpr u8 kFcbReadEof = 1;      // no data
inline constexpr u8 kFcbReadPartial = 3;  // last partial record, padded with zeros

// The printer status byte value that means a time-out and nothing else.
inline constexpr u8 kPrinterTimeOut = 0x01;

// What the program asks of the machine, cut by role: each layer is handed
// only the roles it uses. PosixPlatform provides them all on Linux; each
// has an in-memory fake beside it for the tests (fake_*.h).

// The program's start and end.
class System {
  public:
    virtual ~System() = default;
    // The system's version: below 2 the input is read through file control
    // blocks in 128-byte records, as early DOS did.
    virtual u8 dos_major_version() = 0;
    virtual u8 dos_minor_version() = 0;
    // The command line, as the system hands it over.
    virtual const CommandLine& command_line() = 0;
    // Ends the program with a return code.
    virtual void exit_program(u8 return_code) = 0;
};

// Reading a file by file control block, for the input under an early
// system and for the font files. open and close return 0 on success, FFh on
// failure. A sequential read copies record_size bytes of the file at the
// FCB's record position into the transfer area (never more than its room)
// and moves the position on. The name comes from an 8.3 name field.
class RecordFiles {
  public:
    virtual ~RecordFiles() = default;
    virtual u8 fcb_open(Fcb& fcb) = 0;
    virtual u8 fcb_close(Fcb& fcb) = 0;
    virtual void set_transfer_address(u8* address, std::size_t room) = 0;
    virtual u8 fcb_read_sequential(Fcb& fcb) = 0;
};

// The input file: by name through a handle (each call true when the system
// reports success; `name` is NUL-ended), or by FCB under an early system.
class InputFiles : public virtual RecordFiles {
  public:
    virtual bool handle_open(const u8* name, u16& handle) = 0;
    virtual bool handle_close(u16 handle) = 0;
    virtual bool handle_read(u16 handle, u8* buffer, u16 count, u16& bytes_read) = 0;
};

// The font files, by FCB. A platform that can tell the identity of a file
// lets the font loader reuse a font decoded earlier from the same unchanged
// file.
class FontFiles : public virtual RecordFiles {
  public:
    // An identity of the file open in fcb that changes whenever the file
    // does (device, file number, size, modification times); false (the
    // default) means "unknown", and every font is read again.
    virtual bool fcb_file_stamp(const Fcb& /*fcb*/, std::uint64_t& /*stamp*/) { return false; }
    // The identity fcb_file_stamp would give, for the file found by the
    // last fcb_open of the name in fcb.field, looked at again without
    // opening it or searching the folders. False when the platform cannot
    // tell (the default) or the file is gone: the caller then opens the name.
    virtual bool fcb_name_stamp(const Fcb& /*fcb*/, std::uint64_t& /*stamp*/) { return false; }
};

// The console and the keys: messages out, a key wait in.
class Console {
  public:
    virtual ~Console() = default;
    virtual void console_output(u8 c) = 0;
    // A text that ends at "$" (the "$" is not written).
    virtual void console_string(const u8* text_dollar) {
        for (const u8* p = text_dollar; *p != '$'; ++p) console_output(*p);
    }
    // Waits for a key and returns it, without echo.
    virtual u8 console_input_no_echo() = 0;
    // Whether a key wait waits for a key. A platform with no keys to read
    // (batch mode, no terminal) returns false: its waits return at once,
    // and the program writes no prompt for them.
    virtual bool has_keys() { return true; }
    // The keyboard while the start-up panel stands: is a key waiting, and
    // take it (its character).
    virtual bool key_waiting() = 0;
    virtual u8 read_key() = 0;
};

// The text screen of the start-up panel: the video mode byte, mode and page
// selection, the cursor, and one character cell of text memory.
class Screen {
  public:
    virtual ~Screen() = default;
    virtual u8 video_mode() = 0;
    virtual void set_video_mode(u8 mode) = 0;
    virtual void set_display_page(u8 page) = 0;
    virtual void set_cursor(u8 page, u8 row, u8 column) = 0;
    virtual void write_screen(u16 segment, u16 offset, u8 character, u8 attribute) = 0;
};

// The printer ports 0-2. Only a status of exactly kPrinterTimeOut is a
// time-out.
class PrinterPorts {
  public:
    virtual ~PrinterPorts() = default;
    // Prints one byte; returns the status byte.
    virtual u8 printer_output(u16 port, u8 byte) = 0;
    // Prints bytes one after the other as printer_output does, stopping after
    // the first byte whose status is kPrinterTimeOut; `sent` counts the
    // bytes handed over (that one included). Returns the last status. A
    // platform may override it to take a whole pass at once.
    virtual u8 printer_write(u16 port, const u8* data, std::size_t n, std::size_t& sent) {
        u8 status = 0x90;
        for (sent = 0; sent < n;) {
            status = printer_output(port, data[sent++]);
            if (status == kPrinterTimeOut) break;
        }
        return status;
    }
    // Write out bytes the platform holds back; returns the status as for
    // printer_output (kPrinterTimeOut when writing failed).
    virtual u8 printer_flush() { return 0x90; }
};

// Every role in one object.
class Platform : public System,
                 public InputFiles,
                 public FontFiles,
                 public Console,
                 public Screen,
                 public PrinterPorts {};

// The roles a run uses, each from whichever object provides it: all from
// one platform, or some from a wrapper in front of it.
struct Services {
    Services(Platform& p)  // NOLINT(google-explicit-constructor): one platform gives all
        : system(p), input(p), fonts(p), console(p), screen(p), ports(p) {}
    Services(System& s, InputFiles& i, FontFiles& f, Console& c, Screen& sc, PrinterPorts& pp)
        : system(s), input(i), fonts(f), console(c), screen(sc), ports(pp) {}
    System& system;
    InputFiles& input;
    FontFiles& fonts;
    Console& console;
    Screen& screen;
    PrinterPorts& ports;
};

}  // namespace vls
