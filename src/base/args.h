// The command-line parser of the three programs (vls80, escpview, vlsfont):
// a table of options, each with the handler that applies it, walked over
// argv in order, and strict number parsing ("2x", "", " 2" and out-of-range
// values are errors, never read as a prefix or a zero).
//
// A word that begins with "-" (but is not "-" alone, which names standard
// input) is an option until "--", which ends them; every other word, and
// every word after "--", goes to the word handler in order. Options are
// applied in the order given, so an option may act on the words after it.
//
// Header only: escpview links none of the printing core.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

namespace vls::args {

// How an option gets its value.
enum class Takes {
    nothing,       // --batch
    after_equals,  // --fonts=DIR only; "--fonts DIR" is an error that shows the form
    value,         // --dpi=N or --dpi N; a one-letter option: -o FILE
};

// Applies an option's value (empty for Takes::nothing). On failure it sets
// `error` to the text that follows the option's name ("wants a whole number
// from 1 to 8, not '2x'").
using Handler = std::function<bool(std::string_view value, std::string& error)>;
// Takes a plain word; on failure sets `error` to the whole message.
using WordHandler = std::function<bool(std::string_view word, std::string& error)>;

struct Option {
    std::string_view name;  // "--dpi", "-o"
    Takes takes = Takes::nothing;
    std::string_view value_name;  // "DIR", "N": shown in the message for a missing '='
    Handler apply;
};

// The whole of `text` as a base-10 integer within [lo, hi].
template <class T>
bool parse_integer(std::string_view text, T lo, T hi, T& out) {
    static_assert(std::is_integral_v<T>);
    T v{};
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc{} || p != end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The whole of `text` as a finite decimal number ("9", "0.75", "1e1") within
// [lo, hi].
inline bool parse_decimal(std::string_view text, double lo, double hi, double& out) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc{} || p != end || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

inline Handler flag(bool& target, bool value = true) {
    return [&target, value](std::string_view, std::string&) {
        target = value;
        return true;
    };
}

template <class T>
Handler integer(T& target, T lo, T hi) {
    return [&target, lo, hi](std::string_view v, std::string& error) {
        if (parse_integer(v, lo, hi, target)) return true;
        error = "wants a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                ", not '" + std::string(v) + "'";
        return false;
    };
}

// A decimal number within [lo, hi]; `range` is how the message shows it.
inline Handler decimal(double& target, double lo, double hi, std::string_view range) {
    return [&target, lo, hi, range](std::string_view v, std::string& error) {
        if (parse_decimal(v, lo, hi, target)) return true;
        error = "wants a number " + std::string(range) + ", not '" + std::string(v) + "'";
        return false;
    };
}

// A non-empty text.
inline Handler text(std::string& target) {
    return [&target](std::string_view v, std::string& error) {
        if (v.empty()) {
            error = "wants a value, not an empty one";
            return false;
        }
        target = std::string(v);
        return true;
    };
}

namespace detail {

inline bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

inline bool apply(const Option& o, std::string_view value, std::string& error) {
    std::string why;
    if (o.apply && !o.apply(value, why)) {
        error = std::string(o.name) + " " + why;
        return false;
    }
    return true;
}

}  // namespace detail

// Walks argv[first..argc). False with `error` set at the first word that is
// not one of `options`, an option without its value, or a value its handler
// refuses.
inline bool parse(int argc, char** argv, int first, std::span<const Option> options,
                  const WordHandler& word, std::string& error) {
    bool options_end = false;
    for (int i = first; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (options_end || a.size() < 2 || a[0] != '-') {
            if (!word(a, error)) return false;
            continue;
        }
        if (a == "--") {
            options_end = true;
            continue;
        }
        // Only long options take "=VALUE"; the name is matched whole.
        const std::size_t eq = detail::starts_with(a, "--") ? a.find('=') : std::string_view::npos;
        const std::string_view name = a.substr(0, eq);
        const Option* o = nullptr;
        for (const Option& candidate : options)
            if (candidate.name == name) o = &candidate;
        if (o == nullptr) {
            error = "unknown option '" + std::string(name) + "'";
            return false;
        }
        if (o->takes == Takes::nothing) {
            if (eq != std::string_view::npos) {
                error = std::string(name) + " takes no value";
                return false;
            }
            if (!detail::apply(*o, {}, error)) return false;
            continue;
        }
        std::string_view value;
        if (eq != std::string_view::npos) {
            value = a.substr(eq + 1);
        } else if (o->takes == Takes::after_equals) {
            // "--lpt1 /dev/usb/lp0" is what many users type first.
            error = std::string(name) + " takes its value after '=': " + std::string(name) + "=" +
                    std::string(o->value_name);
            return false;
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            error = std::string(name) + " needs a value";
            return false;
        }
        if (!detail::apply(*o, value, error)) return false;
    }
    return true;
}

// "PROGRAM: ERROR; see 'PROGRAM --help'" on standard error: the message of
// every command-line mistake (exit status 2).
inline void print_usage_error(std::string_view program, std::string_view error) {
    std::fprintf(stderr, "%.*s: %.*s; see '%.*s --help'\n", static_cast<int>(program.size()),
                 program.data(), static_cast<int>(error.size()), error.data(),
                 static_cast<int>(program.size()), program.data());
}

}  // namespace vls::args
