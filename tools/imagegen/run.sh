#!/bin/sh
# Builds the picture generator and redraws resources/images, the pictures the
# stand-in serves (resources/service/static: bank logos, home function icons)
# and the sample photo of the phone's library (resources/photos).
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra -o "$out/imagegen" "$root/tools/imagegen/imagegen.cpp" $(pkg-config --cflags --libs cairo)
mkdir -p "$root/resources/images" "$root/resources/service/static/app/bankConfig" \
  "$root/resources/service/static/app/config/fn" "$root/resources/photos"
"$out/imagegen" "$root/resources/images" "$root/resources/service/static" "$root/resources/photos"
