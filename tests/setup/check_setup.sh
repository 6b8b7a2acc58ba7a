#!/usr/bin/env bash
# The set-up scripts on a machine that has none of the packages: stubs of
# dpkg-query (nothing installed), id, apt-get and cmake stand in front of
# the real ones, so nothing is installed or built here.
set -euo pipefail
root=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/bin"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
stub() {
  printf '#!/bin/sh\n%s\n' "$2" >"$scratch/bin/$1"
  chmod +x "$scratch/bin/$1"
}
stub dpkg-query 'exit 1'
stub cmake "echo cmake >>'$scratch/ran'"
stub apt-get "echo apt-get \"\$@\" >>'$scratch/ran'; echo 'E: Unable to locate package ninja-build' >&2; exit 100"

# As a user: the apt-get line, then a stop before anything is built.
stub id 'echo 1000'
packages_of() { # SCRIPT: the packages its apt-get line names
  local out status=0
  out=$(PATH="$scratch/bin:$PATH" "$root/scripts/$1" 2>&1 >/dev/null) || status=$?
  ((status != 0)) || fail "scripts/$1 went on without its packages"
  [[ ! -e $scratch/ran ]] || fail "scripts/$1 ran $(cat "$scratch/ran") before its packages were there"
  grep -m1 '^  apt-get install ' <<<"$out" | sed 's/^  apt-get install //' ||
    fail "scripts/$1 named no apt-get line: $out"
}
run_list=$(packages_of run)
package_list=$(packages_of package)
test_list=$(packages_of test)
echo "scripts/run would install: $run_list"
echo "scripts/package would install: $package_list"
echo "scripts/test would install: $test_list"
for tool in libgtest-dev googletest tmux clang libclang-rt-14-dev clang-format dpkg-dev man-db; do
  [[ " $run_list " != *" $tool "* ]] || fail "scripts/run installs $tool, which only testing needs"
done
for need in cmake g++ ninja-build libncurses-dev; do
  [[ " $run_list " == *" $need "* ]] || fail "scripts/run does not install $need"
done
[[ " $package_list " == *" dpkg-dev "* ]] || fail "scripts/package does not install dpkg-dev"
for tool in libgtest-dev tmux clang clang-format; do
  [[ " $package_list " != *" $tool "* ]] || fail "scripts/package installs $tool, which only testing needs"
done
for package in $package_list libgtest-dev tmux clang-format; do
  [[ " $test_list " == *" $package "* ]] || fail "scripts/test does not install $package"
done

# As root: the packages are named, and apt's own error is shown when it fails.
stub id 'echo 0'
status=0
out=$(PATH="$scratch/bin:$PATH" "$root/scripts/run" 2>&1) || status=$?
((status != 0)) || fail "a failed apt-get was taken for success"
[[ $out == *"setup: installing $run_list"* ]] || fail "the packages were not named: $out"
[[ $out == *"E: Unable to locate package ninja-build"* ]] || fail "apt's error was hidden: $out"
grep -q "apt-get install -y .*$run_list" "$scratch/ran" || fail "apt-get was not asked for them"
! grep -q '^cmake' "$scratch/ran" || fail "the build went on after apt-get failed"

# The configuration scripts/run makes needs none of the test packages.
cmake --no-warn-unused-cli -S "$root" -B "$scratch/build" -G Ninja -DWYNDRELL_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null ||
  fail "the build without the tests needs GoogleTest"
echo "ok"
