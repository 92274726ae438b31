#include "job/job.h"

#include <array>
#include <cstring>

#include "base/messages.h"
#include "devices/devices.h"
#include "fonts/font_loader.h"
#include "formatter/dispatch.h"
#include "formatter/filling.h"
#include "formatter/pages.h"
#include "job/alignment.h"
#include "job/startup_panel.h"
#include "render/placement.h"
#include "stream/interpreter.h"

namespace vls {

namespace {

constexpr u8 kLf = 10, kCr = 13, kEof = 0x1A, kCtrlC = 3;
constexpr i16 kLineMax = 249;  // characters of one line before it is split
static_assert(kPanelSize <= kFontAreaRoom, "the panel text is kept in the font area");

// Ends the run with an "ERROR - " message.
[[noreturn]] void fail(Run& run, const char* text) {
    write_console_text(run.services.console, text);
    run.job.exit_status = 1;
    terminate_job(run);
}

// Start-up: the panel, FONT1 and the key press.
void start_up(Run& run) {
    Screen& screen = run.services.screen;
    Console& console = run.services.console;
    u8 current = screen.video_mode();
    bool colour = current == 2 || current == 3;
    u16 segment = colour ? 0xB800 : 0xB000;
    u8 mode = colour ? 3 : 2;
    screen.set_video_mode(mode);
    screen.set_display_page(0);

    // The panel text is kept in the font area, so the first font load
    // overwrites it: it is drawn before FONT1 is read.
    std::array<u8, kPanelSize> panel{};
    build_startup_panel(panel.data());
    draw_startup_panel(screen, keep_text(run.font, panel.data(), panel.size()), segment);

    const bool font1 = load_font(run.font, run.services.fonts, '1', ' ');
    screen.set_cursor(0, 24, 50);
    // Without keys to wait for (batch mode) the prompt is left out.
    if (console.has_keys()) write_console_text(console, message(kMsgPressAnyKey));
    wait_key(run.printer, console);
    screen.set_video_mode(mode);
    if (!font1) fail(run, message(kMsgDefaultFontMissing));
}

void read_printer_parameter(Run& run) {
    const FileNameField& second = run.services.system.command_line().second;
    int port = printer_port_of(second);
    if (port < 0) fail(run, message(kMsgBadPrinter));
    if (second.name[0] == ' ')
        write_console_text(run.services.console, message(kMsgDefaultPrinter));
    run.options.printer_port = static_cast<u16>(port);
}

void check_syntax(Run& run) {
    if (run.services.system.command_line().tail_length != 0) return;
    // The usage line takes the first three characters of the version text
    // after the command stem.
    char text[96] = "";
    std::strcat(text, message(kMsgBadSyntax));
    std::size_t n = std::strlen(text);
    std::memcpy(text + n, kVersionText, 3);
    text[n + 3] = 0;
    std::strcat(text, message(kMsgBadSyntaxUsage));
    fail(run, text);
}

void read_switches(Run& run) {
    JobOptions& o = run.options;
    o.graphics_mode = true;
    o.skip_margin = false;
    o.quality = 2;
    const CommandLine& cmd = run.services.system.command_line();
    for (int i = 0; i + 1 < cmd.tail_length; ++i) {
        if (cmd.tail[i] != '/') continue;
        switch (cmd.tail[i + 1]) {
            case 'D':
            case 'd':
                o.graphics_mode = false;
                break;
            case 'O':
            case 'o':
                o.skip_margin = true;
                break;
            case 'F':
            case 'f':
                o.quality = 1;
                break;
            case 'Q':
            case 'q':
                o.quality = 2;
                break;
            case 'L':
            case 'l':
                o.quality = 3;
                break;
            default:
                break;
        }
    }
}

// The input file's name for the handle services: the host's whole word when
// it hands one over, else the first run of bytes 33 to 127 in the tail (the
// bytes are compared as signed 8-bit values, so 128 to 255 separate); a
// trailing ":" is dropped. A name too long for the buffer gives an empty
// name, whose open fails.
void take_input_name(Run& run) {
    const CommandLine& cmd = run.services.system.command_line();
    std::array<u8, 4096>& name = run.job.input_name;
    std::size_t n = 0;
    if (cmd.input_name != nullptr) {
        n = std::strlen(reinterpret_cast<const char*>(cmd.input_name));
        if (n >= name.size()) n = 0;
        std::memcpy(name.data(), cmd.input_name, n);
    } else {
        auto part_of_name = [](u8 c) { return static_cast<signed char>(c) > 32; };
        int i = 0;
        while (i < cmd.tail_length && !part_of_name(cmd.tail[i])) ++i;
        while (i < cmd.tail_length && part_of_name(cmd.tail[i])) name[n++] = cmd.tail[i++];
    }
    if (n > 0 && name[n - 1] == ':') --n;
    name[n] = 0;
}

bool open_input(Run& run) {
    if (run.options.io_mode == 2) {
        take_input_name(run);
        return run.services.input.handle_open(run.job.input_name.data(), run.options.input_handle);
    }
    Fcb& fcb = run.job.input_fcb;
    fcb = Fcb{};
    fcb.field = run.services.system.command_line().first;
    fcb.input_file = true;
    if (run.services.input.fcb_open(fcb) != 0) return false;
    fcb.record_size = 1;
    fcb.current_record = 0;
    return true;
}

// Tells the input listener the n bytes just read.
void tell_input(const Run& run, const u8* bytes, std::size_t n) {
    const InputListener& listener = run.input_listener;
    if (listener.read != nullptr) listener.read(listener.context, bytes, n);
}

// One byte of the input into input_byte; false at the end of the input.
bool read_input_byte(Run& run) {
    InputFiles& input = run.services.input;
    if (run.options.io_mode == 2) {
        // Read ahead a buffer at a time: the bytes, the end and a failure
        // arrive in the same order as byte by byte.
        JobState& j = run.job;
        if (j.input_ahead_at == j.input_ahead_end) {
            u16 got = 0;
            const u16 room = static_cast<u16>(j.input_ahead.size());
            if (!input.handle_read(run.options.input_handle, j.input_ahead.data(), room, got) ||
                got == 0)
                return false;
            j.input_ahead_at = 0;
            j.input_ahead_end = got < room ? got : room;
            tell_input(run, j.input_ahead.data(), j.input_ahead_end);
        }
        j.input_byte = j.input_ahead[j.input_ahead_at++];
        return true;
    }
    // load_font moves the transfer address, so it is set before every read.
    input.set_transfer_address(&run.job.input_byte, 1);
    if (input.fcb_read_sequential(run.job.input_fcb) != kFcbReadOk) return false;
    tell_input(run, &run.job.input_byte, 1);
    return true;
}

// The font failure message, with the name of the font file last asked for.
[[noreturn]] void font_failure(Run& run) {
    char text[64] = "";
    std::strcat(text, message(kMsgFontMissing));
    char field[8];
    loaded_font_name(run.font, field);
    std::strcat(text, field);  // "FONT" + 7 = 11 characters
    fail(run, text);
}

// Tells the page listener a page number it was not told yet.
void tell_page(Run& run) {
    const PageListener& listener = run.page_listener;
    i16 page = 0;
    if (listener.page == nullptr || !formatter_page(run.formatting, page)) return;
    if (page == run.job.page_told) return;
    run.job.page_told = page;
    listener.page(listener.context, page);
}

// Under --literal the text's backslashes print as themselves, so the job
// options, which are backslash commands, are read on their own in front of
// the first line, with the literal reading paused for them.
void put_literal_start(Run& run) {
    std::array<u8, 24>& start = run.options.literal_start;
    run.options.literal = false;
    const bool done = dispatch_line(run.formatting, TextRef(start));
    run.options.literal = true;
    start[1] = 0;
    if (!done) font_failure(run);
}

// Ends the stored line (its LF already in place at input_pos - 1) and hands
// it to the formatter.
void finish_line(Run& run) {
    JobState& j = run.job;
    if (run.options.literal && run.options.literal_start[1] != 0) put_literal_start(run);
    if (run.options.alignment_page && print_ruler_line(run) && j.input_pos == 1) return;
    j.input_line[j.input_pos] = 0;
    const bool done = dispatch_line(run.formatting, TextRef(j.input_line));
    j.input_pos = 1;
    tell_page(run);
    if (!done) font_failure(run);
}

// store_input_byte with the store of a byte that neither ends nor fills
// its line done in line.
inline bool take_input_byte(Run& run, u8 b) {
    JobState& j = run.job;
    if (b == kCr || b == 0 || b == kEof || b == kLf || j.input_pos >= kLineMax)
        return store_input_byte(run, b);
    j.input_line[static_cast<std::size_t>(j.input_pos)] = b;
    j.input_pos = add16(j.input_pos, 1);
    return true;
}

void reading_loop(Run& run) {
    JobState& j = run.job;
    const u8* table = char_translation_table();
    Console& keys = run.services.console;
    const bool ahead = run.options.io_mode == 2;
    while (read_input_byte(run)) {
        // The bytes read ahead (handle input) are taken here, without a
        // call to read_input_byte for each.
        for (;;) {
            if (keys.key_waiting() && keys.read_key() == kCtrlC) {
                j.ctrl_c = true;
                return;
            }
            if (!take_input_byte(run, table[j.input_byte])) return;
            if (!ahead || j.input_ahead_at == j.input_ahead_end) break;
            j.input_byte = j.input_ahead[j.input_ahead_at++];
        }
    }
}

void end_of_input(Run& run) {
    JobState& j = run.job;
    if (j.ctrl_c) j.exit_status = 130;
    finish_last_line(run);
    // finish_document has no result: a font failure in it shows as line_ok
    // cleared, and is reported like one in a line.
    const bool before = line_ok(run.interpreter);
    finish_document(run.formatting);
    tell_page(run);
    if (before && !line_ok(run.interpreter)) font_failure(run);
    if (run.options.eject) run.printer.next_form(false);

    bool closed = run.options.io_mode == 2
                      ? run.services.input.handle_close(run.options.input_handle)
                      : run.services.input.fcb_close(j.input_fcb) == 0;
    if (!closed) fail(run, message(kMsgInputFault));
    terminate_job(run);
}

[[noreturn]] void run_program(Run& run) {
    start_up(run);
    read_printer_parameter(run);
    reset_line(run.render);
    run.options.io_mode = run.services.system.dos_major_version() >= 2 ? 2 : 1;
    check_syntax(run);
    read_switches(run);
    if (run.options.paper.given())
        run.printer.set_paper(run.options.paper, !run.options.graphics_mode);
    if (!open_input(run)) fail(run, message(kMsgInputNotFound));
    run.job.input_pos = 1;
    reading_loop(run);
    end_of_input(run);
    terminate_job(run);  // not reached: end_of_input ends the run
}

}  // namespace

bool store_input_byte(Run& run, u8 b) {
    JobState& j = run.job;
    if (b == kCr || b == 0) return true;
    if (b == kEof) return false;
    j.input_line[j.input_pos] = b;
    j.input_pos = add16(j.input_pos, 1);
    // A 249th character that is the line's own LF ends the line with
    // that one LF; any other 249th character gets an LF added.
    if (b != kLf) {
        if (j.input_pos <= kLineMax) return true;
        j.input_line[j.input_pos] = kLf;
        j.input_pos = add16(j.input_pos, 1);
    }
    finish_line(run);
    return true;
}

void finish_last_line(Run& run) {
    JobState& j = run.job;
    // Characters after the last line end are a line of their own.
    if (j.input_pos > 1) {
        j.input_line[j.input_pos] = kLf;
        j.input_pos = add16(j.input_pos, 1);
        finish_line(run);
    }
}

int printer_port_of(const FileNameField& second) {
    const std::array<u8, 8>& n = second.name;
    if (n[0] == ' ') return 0;
    bool ok = (n[0] == 'L' || n[0] == 'l') && (n[1] == 'P' || n[1] == 'p') &&
              (n[2] == 'T' || n[2] == 't') && n[3] >= '1' && n[3] <= '3' && n[4] == ' ';
    return ok ? n[3] - '1' : -1;
}

void terminate_job(Run& run) {
    // Systems before version 2 have no exit call; there the run just returns
    // to its caller, which is what the throw does in both cases.
    if (run.options.io_mode != 1) run.services.system.exit_program(0);
    throw JobTerminated{};
}

int run_job(Run& run) {
    try {
        try {
            run_program(run);
        } catch (const PrinterTimedOut&) {
            run.job.exit_status = 1;
            run.job.printer_timed_out = true;
            terminate_job(run);
        } catch (const CtrlCPressed&) {
            run.job.exit_status = 130;
            terminate_job(run);
        }
    } catch (const JobTerminated&) {
    }
    // Printer bytes the platform holds back are written at every end.
    if (!run.job.printer_timed_out && run.services.ports.printer_flush() == kPrinterTimeOut) {
        report_printer_time_out(run.services.console);
        run.job.exit_status = 1;
        run.job.printer_timed_out = true;
    }
    return run.job.exit_status;
}

}  // namespace vls
