#!/bin/sh
# Builds the picture generator and redraws resources/images, the stand-in's
# bank logos and the sample photo in resources/photos.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra -o "$out/imagegen" "$root/tools/imagegen/imagegen.cpp" $(pkg-config --cflags --libs cairo)
mkdir -p "$root/resources/images" "$root/resources/service/static/app/bankConfig" "$root/resources/photos"
"$out/imagegen" "$root/resources/images" "$root/resources/service/static/app/bankConfig" "$root/resources/photos"
