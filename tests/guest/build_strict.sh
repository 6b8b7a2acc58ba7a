#!/bin/sh
# Builds the C SDK and each C example with nothing but a compiler, as the
# guide's compile line does, in the standard given, warnings as errors.
# Usage: build_strict.sh CC STD SDK_DIR EXAMPLE...
set -e
cc=$1 std=$2 sdk=$3
shift 3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for example in "$@"; do
    "$cc" -std="$std" -Wall -Wextra -Werror -I"$sdk" "$sdk/wyndrell_guest.c" \
        "$sdk/examples/$example.c" -o "$out/$example"
done
