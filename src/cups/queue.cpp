/*
 * Turns the C structures of CUPS into values that own their text, so no caller holds a pointer
 * into an option array, a PPD or an IPP reply. Lookups that find nothing give nullopt or "", and a
 * QueuePpd gives nothing until open has succeeded. The scheduler's answer about a job passes
 * through charset_of_format, which picks the charset out of the document format. usable_charset is
 * a separate step that tests a name and falls back to "auto".
 */
#include "cups/queue.h"

// The PPD interface is marked deprecated, but a PPD queue has no other.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/cups.h>
#include <cups/ppd.h>
#include <iconv.h>
#include <strings.h>

#include <cstdlib>

namespace vls::cups {
namespace {

std::string unquoted(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '"' && c != '\'') out += c;
    return out;
}

ppd_file_t* file(void* p) {
    return static_cast<ppd_file_t*>(p);
}

}  // namespace

JobOptions::JobOptions(const char* text) {
    cups_option_t* options = nullptr;
    int n = cupsParseOptions(text != nullptr ? text : "", 0, &options);
    for (int i = 0; i < n; ++i)
        options_.emplace_back(unquoted(options[i].name), unquoted(options[i].value));
    cupsFreeOptions(n, options);
}

std::optional<std::string> JobOptions::get(std::string_view name) const {
    // Searched from the back, so of entries whose names are equal once the quotes are gone, the
    // last one wins.
    for (auto it = options_.rbegin(); it != options_.rend(); ++it)
        if (it->first == name) return it->second;
    return std::nullopt;
}

QueuePpd::~QueuePpd() {
    if (ppd_ != nullptr) ppdClose(file(ppd_));
}

bool QueuePpd::open(const char* path) {
    if (path == nullptr || *path == 0) return false;
    ppd_file_t* ppd = ppdOpenFile(path);
    if (ppd == nullptr) return false;
    // default_choice looks for marked choices, so without this step it would find none in a
    // freshly opened PPD.
    ppdMarkDefaults(ppd);
    ppd_ = ppd;
    return true;
}

std::optional<std::string> QueuePpd::default_choice(std::string_view option) const {
    if (ppd_ == nullptr) return std::nullopt;
    std::string name(option);
    ppd_choice_t* choice = ppdFindMarkedChoice(file(ppd_), name.c_str());
    if (choice == nullptr) return std::nullopt;
    return std::string(choice->choice);
}

std::optional<PageGeometry> QueuePpd::page_size(const std::string& name) const {
    if (ppd_ == nullptr || name.empty()) return std::nullopt;
    ppd_file_t* ppd = file(ppd_);
    for (int i = 0; i < ppd->num_sizes; ++i) {
        const ppd_size_t& size = ppd->sizes[i];
        if (strcasecmp(size.name, name.c_str()) != 0) continue;
        // A size without positive dimensions counts as not found; the search does not go on to a
        // later entry of the same name.
        if (size.width <= 0 || size.length <= 0) return std::nullopt;
        PageGeometry g;
        g.width = size.width;
        g.height = size.length;
        // A size without an ImageableArea has none of its edges.
        g.left = (size.right > 0 || size.top > 0) ? size.left : 18;
        return g;
    }
    return std::nullopt;
}

std::optional<std::string> QueuePpd::attribute(const char* name, const char* key) const {
    if (ppd_ == nullptr) return std::nullopt;
    ppd_attr_t* attr = ppdFindAttr(file(ppd_), name, key);
    if (attr == nullptr || attr->value == nullptr) return std::nullopt;
    return std::string(attr->value);
}

std::string charset_of_format(std::string_view format) {
    static constexpr std::string_view kKey = "charset=";
    std::size_t at = format.find(kKey);
    if (at == std::string_view::npos) return "";
    std::string_view value = format.substr(at + kKey.size());
    // Without a ';' find gives npos and substr keeps the whole rest. The quotes go first and the
    // blanks after them, so blanks just inside the quotes are trimmed too.
    value = value.substr(0, value.find(';'));
    std::string out = unquoted(value);
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
    while (!out.empty() && (out.front() == ' ' || out.front() == '\t')) out.erase(0, 1);
    return out;
}

std::string charset_from_scheduler(const std::string& job_id) {
    const char* port = std::getenv("IPP_PORT");
    // The id becomes part of the job's URI, so it must consist of digits; without a port there is
    // no scheduler to ask.
    if (port == nullptr || *port == 0 || job_id.empty() ||
        job_id.find_first_not_of("0123456789") != std::string::npos)
        return "";
    int port_number = std::atoi(port);
    // atoi gives 0 for text that does not start with a number, so such a port is refused here as
    // well.
    if (port_number <= 0 || port_number > 65535) return "";
    http_t* http = httpConnect2("localhost", port_number, nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    if (http == nullptr) return "";
    // Limits each wait for the scheduler to 5 seconds, as the 5000 ms above limits connecting;
    // with no callback, a time-out is not followed by another try.
    httpSetTimeout(http, 5.0, nullptr, nullptr);
    std::string uri = "ipp://localhost:" + std::to_string(port_number) + "/jobs/" + job_id;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "document-format-supplied");
    // cupsDoRequest frees the request, so only the response is deleted here.
    ipp_t* response = cupsDoRequest(http, request, "/");
    std::string charset;
    if (response != nullptr) {
        ipp_attribute_t* attr =
            ippFindAttribute(response, "document-format-supplied", IPP_TAG_MIMETYPE);
        // The string belongs to the response, so the charset must be copied out of it before
        // ippDelete.
        const char* format = attr != nullptr ? ippGetString(attr, 0, nullptr) : nullptr;
        if (format != nullptr && strncasecmp(format, "text/plain", 10) == 0)
            charset = charset_of_format(format);
        ippDelete(response);
    }
    httpClose(http);
    return charset;
}

std::string usable_charset(const std::string& name, std::string* note) {
    if (name.empty()) return "auto";
    // Checked before the name goes to iconv_open or into a note. '/' is not among the characters,
    // so a name with a suffix such as "//TRANSLIT" is refused.
    if (name.size() > 64 ||
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                               "0123456789._:+-") != std::string::npos) {
        *note = "charset ignored: not a name";
        return "auto";
    }
    iconv_t converter = iconv_open("UTF-8", name.c_str());
    // iconv_open reports failure as (iconv_t)-1, not as null.
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        *note = "unknown charset " + name + ": the program chooses";
        return "auto";
    }
    iconv_close(converter);
    return name;
}

}  // namespace vls::cups

#pragma GCC diagnostic pop
