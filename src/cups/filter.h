// The CUPS filter: one program under two names.
//   vls80-cups  job-id user title copies options [file]: text/plain, printed by vls80;
//   vls80-gs    the same arguments: PDF and PostScript, printed by Ghostscript's
//               8-pin Epson drivers at 240 x 216 dpi.
// It writes the printer stream to standard output, `copies` times, and its
// messages to standard error as CUPS's INFO:, ERROR: and DEBUG: lines.
#pragma once

namespace vls::cups {

// The paths the filter runs when nothing else is said (VLS80, VLS80_GS).
struct FilterSetup {
    const char* vls80_program;  // the installed vls80
};

int filter_main(int argc, char** argv, const FilterSetup& setup);

}  // namespace vls::cups
