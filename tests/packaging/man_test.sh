#!/bin/sh
# The manual pages render without a warning, and they document what the
# programs offer: every option that a program's --help lists, every
# command character of the backslash command table and every dot command.
#   man_test.sh SRCDIR [PROGRAM...]
SRC=$1
MAN=$SRC/man
shift
command -v man > /dev/null || { echo "man is not installed"; exit 77; }
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for page in "$MAN"/vls80.1 "$MAN"/vls80.7 "$MAN"/escpview.1 "$MAN"/vlsfont.1; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)
    if [ -n "$warnings" ]; then
        echo "$page: man warns:"
        echo "$warnings"
        fail=1
    fi
    if command -v groff > /dev/null; then
        warnings=$(groff -man -ww -z "$page" 2>&1)
        if [ -n "$warnings" ]; then
            echo "$page: groff -ww warns:"
            echo "$warnings"
            fail=1
        fi
    fi
done

# What a reader sees, without the hyphenation that would split names.
render() {
    MANWIDTH=200 man -l "$1" 2> /dev/null | col -b | sed 's/\xe2\x80\x90/-/g'
}

for path; do
    program=$(basename "$path")
    "$path" --help > "$tmp/help" 2>&1 < /dev/null
    render "$MAN/$program.1" > "$tmp/page"
    for option in $(grep -o -- '--[a-z][a-z0-9-]*' "$tmp/help" | sort -u); do
        if ! grep -q -- "$option" "$tmp/page"; then
            echo "$program.1 does not document $option"
            fail=1
        fi
    done
done

# Backslash commands: the characters the command table sets up.
render "$MAN/vls80.7" > "$tmp/page7"
sed -n "s/^ *set('\\(.\\)', .*/\\1/p" "$SRC/src/stream/commands.cpp" > "$tmp/commands"
while IFS= read -r c; do
    if ! grep -q -F -- "\\$c" "$tmp/page7"; then
        printf 'vls80.7 does not document \\%s\n' "$c"
        fail=1
    fi
done < "$tmp/commands"

# Dot commands: the keys of the dot command table ("." is the comment "..").
grep -o '{"[^"]*", dot_' "$SRC/src/formatter/dot_commands.cpp" | sed 's/^{"\(.*\)", dot_$/\1/' |
    sed 's/^\.$/./' > "$tmp/dots"
while IFS= read -r key; do
    if ! grep -q -F -- ".$key" "$tmp/page7"; then
        printf 'vls80.7 does not document .%s\n' "$key"
        fail=1
    fi
done < "$tmp/dots"
exit $fail
