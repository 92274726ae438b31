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
    MANWIDTH=200 man -l "$1" 2> /dev/null | col -b | sed 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g'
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
# Console messages: each one of the message table that names a page is
# documented there, up to its first line end (CR, LF and BEL left out, and
# the blanks and colon before the part that follows it).
render "$MAN/vls80.1" > "$tmp/page1"
sed -n 's/^ *{kMsg[A-Za-z]*, "\(.*\)", ".*", "\(vls80\.[17]\)"},$/\2 \1/p' \
    "$SRC/src/base/messages.h" > "$tmp/messages"
[ -s "$tmp/messages" ] || { echo "no messages read from src/base/messages.h"; fail=1; }
while read -r page text; do
    words=$(printf '%s\n' "$text" | sed 's/^\(\\[rna]\)*//; s/\\[rn].*//; s/\\a//g; s/[ :]*$//')
    case $page in vls80.1) rendered=$tmp/page1 ;; *) rendered=$tmp/page7 ;; esac
    if ! grep -q -F -- "$words" "$rendered"; then
        echo "$page does not document the message \"$words\""
        fail=1
    fi
done < "$tmp/messages"
# Fonts: every font that fonts/manifest builds has its entry in vls80(1).
sed -n 's/^\(FONT[0-9][0-9]*\) .*/\1/p' "$SRC/fonts/manifest" > "$tmp/fonts"
[ -s "$tmp/fonts" ] || { echo "no fonts read from fonts/manifest"; fail=1; }
while read -r font; do
    if ! grep -q -E "^ *$font +[A-Z]" "$tmp/page1"; then
        echo "vls80.1 does not list $font"
        fail=1
    fi
done < "$tmp/fonts"
exit $fail
