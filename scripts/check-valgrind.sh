#!/bin/sh
# Runs the test suite under Valgrind's memcheck: every GoogleTest program of
# the build folder once (but those of the end-to-end tests), then the
# end-to-end tests (label end-to-end) with vls80 itself started under
# memcheck through VLS_RUN_WRAPPER.
set -u
build=${1:-build}
vg="valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect --track-origins=yes --suppressions=$(cd "$(dirname "$0")" && pwd)/valgrind.supp"
status=0
for t in $(find "$build" -maxdepth 3 -type f -perm -u+x -name '*_tests' ! -path '*/tests/*' | sort); do
  echo "== memcheck $t"
  $vg "$t" --gtest_brief=1 || status=1
done
echo "== memcheck end-to-end tests"
(cd "$build" && VLS_RUN_WRAPPER="$vg" ctest --output-on-failure -L end-to-end) || status=1
[ $status -eq 0 ] && echo "memcheck: no errors" || echo "memcheck: errors found" >&2
exit $status
