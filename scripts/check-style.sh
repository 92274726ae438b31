#!/bin/sh
# The style checks of .ci/run.
#   scripts/check-style.sh format        every tracked C++ file as clang-format
#                                        writes it; names each one that is not
#   scripts/check-style.sh tidy BUILD    the .clang-tidy checks over every
#                                        source of BUILD's compile_commands.json
# Either exits 1 when it finds something, and says how to fix it.
set -eu
cd "$(dirname "$0")/.."
case ${1:-} in
format)
    bad=$(git ls-files '*.cpp' '*.h' | while read -r f; do
        clang-format --dry-run --Werror "$f" > /dev/null 2>&1 || echo "$f"
    done)
    if [ -n "$bad" ]; then
        echo "not formatted (clang-format -i FILE, or git clang-format for a change):" >&2
        echo "$bad" | sed 's/^/  /' >&2
        exit 1
    fi
    echo "clang-format: every file formatted" ;;
tidy)
    build=${2:?usage: check-style.sh tidy BUILD}
    jobs=${JOBS:-6}
    # The layer check's file must not build (it includes across a layer).
    files=$(git ls-files 'src/*.cpp' 'tools/*.cpp' 'tests/*.cpp' 'bench/*.cpp' 'fuzz/*.cpp' |
        grep -v '^tests/layers/' | sed "s|^|$PWD/|")
    # Compiler warnings are the build's business (-w): only the checks speak.
    # shellcheck disable=SC2086
    if ! run-clang-tidy -j "$jobs" -p "$build" -quiet -extra-arg=-w $files \
        > "$build/clang-tidy.log" 2>&1; then
        grep -E '(error|warning):' "$build/clang-tidy.log" | sort -u >&2
        echo "clang-tidy found the above (log: $build/clang-tidy.log)" >&2
        exit 1
    fi
    echo "clang-tidy: no findings" ;;
*)
    echo "usage: check-style.sh format | tidy BUILD" >&2
    exit 2 ;;
esac
