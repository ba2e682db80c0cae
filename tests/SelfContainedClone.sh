#!/usr/bin/env bash
# A user's clone holds the tracked files and nothing beside them. This copies the working tree's
# tracked files into an empty temporary folder, checks that the product, tools and scripts name no
# path outside it, configures a build there and runs the tests that read fixture files over that
# copy (with the already built test program, so CI does not build twice).
#   tests/SelfContainedClone.sh SOURCE_FOLDER TEST_PROGRAM TEST_NAME...
# Exit 77 (skipped) when the source folder is not a git work tree.
set -euo pipefail
source_dir="$1"
tests="$2"
shift 2

if ! command -v git > /dev/null || ! git -C "$source_dir" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    echo "not a git work tree; nothing to copy"
    exit 77
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvella-clone-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
clone="$scratch/orvella"
mkdir "$clone"
(cd "$source_dir" && git ls-files -z | tar --null --no-recursion --ignore-failed-read -T - -cf -) | tar -xf - -C "$clone"

# The product, benchmarks, tools and scripts never reach outside the repository.
outside="$(cd "$clone" && grep -rIl -e '\.\./shared' -e '/work/' Source bench tools scripts CMakeLists.txt || true)"
if [ -n "$outside" ]; then
    echo "files naming a path outside the repository:"
    echo "$outside"
    exit 1
fi

if ! cmake -S "$clone" -B "$clone/build" -DCMAKE_BUILD_TYPE=Release > "$scratch/configure.log" 2>&1; then
    cat "$scratch/configure.log"
    echo "the copy does not configure"
    exit 1
fi

filter="$(IFS=:; echo "$*")"
log="$scratch/tests.log"
status=0
ORVELLA_TEST_FIXTURES="$clone/tests/fixtures" "$tests" --gtest_filter="$filter" > "$log" 2>&1 || status=$?
cat "$log"
[ "$status" -eq 0 ] || exit "$status"
for name in "$@"; do
    grep -qF "[       OK ] $name " "$log" || { echo "$name did not run"; exit 1; }
done
