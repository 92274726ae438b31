// The messages the printing core shows on the console: one table of the
// text, where the program writes it and the manual page that lists it. The
// code writes them from here, the tests compare with them, and the man-page
// test checks that each listed one is documented.
//
// A text is written as it stands here, CR, LF and BEL included; where a
// message continues with a part of its own (a character, a file name), the
// text is the fixed part before it.
#pragma once

#include <array>
#include <cstddef>

namespace vls {

enum MessageId : std::size_t {
    kMsgPressAnyKey,
    kMsgDefaultFontMissing,
    kMsgDefaultPrinter,
    kMsgBadPrinter,
    kMsgBadSyntax,
    kMsgBadSyntaxUsage,
    kMsgFontMissing,
    kMsgInputNotFound,
    kMsgInputFault,
    kMsgPrinterTimeOut,
    kMsgNextPage,
    kMsgPrintingPage,
    kMsgBadBackslash,
    kMsgBadDotCommand,
    kMsgBadAfterDotBang,
    kMsgDoubleWidthBeyondWord,
    kMsgHeaderFooterFull,
    kMsgPageBeyondForm,
    kMessageCount
};

struct Message {
    MessageId id;
    const char* text;
    const char* where;
    const char* page;  // the manual page that lists it, or "" for none
};

// One entry a line, in the order of MessageId (checked below).
// clang-format off
inline constexpr std::array<Message, kMessageCount> kMessages = {{
    {kMsgPressAnyKey, "  Press any key to continue", "start-up: the key wait after the panel", ""},
    {kMsgDefaultFontMissing, "ERROR - Default font file (FONT1) not found or invalid", "start-up: FONT1 did not load", "vls80.1"},
    {kMsgDefaultPrinter, "Default to LPT1:\r\n", "start-up: no printer parameter", "vls80.1"},
    {kMsgBadPrinter, "ERROR - Invalid 2nd parameter - printer", "start-up: the printer parameter is not LPT1: to LPT3:", "vls80.1"},
    {kMsgBadSyntax, "ERROR - Bad syntax. Should be:\r\n        VLS", "start-up: an empty command line; the version's first three characters follow", "vls80.1"},
    {kMsgBadSyntaxUsage, " inputfile [LPTx:] (x = 1,2,3)", "start-up: the rest of the usage line", ""},
    {kMsgFontMissing, "ERROR - Font file not found or invalid: FONT", "a font command's file did not load; its number follows", "vls80.1"},
    {kMsgInputNotFound, "ERROR - Input file not found", "start-up: the input file cannot be opened", "vls80.1"},
    {kMsgInputFault, "ERROR - Input file fault", "end of input: the input file cannot be closed", "vls80.1"},
    {kMsgPrinterTimeOut, "\r\nERROR - Time-out on sending to printer\r\nReturning to DOS", "printer channel: the printer did not take a byte", "vls80.1"},
    {kMsgNextPage, "Press a key to print next page ", "formatter: the stop between pages (.ST)", "vls80.7"},
    {kMsgPrintingPage, "Printing page...", "formatter: after the key of the stop between pages", ""},
    {kMsgBadBackslash, "\r\n\aERROR - Invalid backslash command: ", "stream: an unknown backslash command; the command follows", "vls80.1"},
    {kMsgBadDotCommand, "\r\n\aERROR - Invalid dot formatting command: ", "formatter: an unknown dot command; its letters follow", "vls80.1"},
    {kMsgBadAfterDotBang, "\a\r\nERROR - Invalid command following '.!!': ", "formatter: no backslash command after \".!!\"; the letters follow", "vls80.1"},
    {kMsgDoubleWidthBeyondWord, "\r\n\aERROR - Double Width active beyond word", "formatter: double width left on at the end of a filled word", "vls80.7"},
    {kMsgHeaderFooterFull, "\r\n\aNot enough room in Header/Footer buffer\r\n", "formatter: a header or footer line does not fit the store", "vls80.1"},
    {kMsgPageBeyondForm, "\r\n\aERROR - Page length (.PL) longer than the form", "formatter: a page's lines at the line spacing run past the --form-length (and margins)", "vls80.1"},
}};
// clang-format on

static_assert([] {
    for (std::size_t i = 0; i < kMessages.size(); ++i)
        if (kMessages[i].id != i || kMessages[i].text == nullptr) return false;
    return true;
}());

constexpr const char* message(MessageId id) {
    return kMessages[id].text;
}

}  // namespace vls
