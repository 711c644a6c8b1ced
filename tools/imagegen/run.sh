#!/bin/sh
# Builds the picture generator and redraws resources/images, the pictures the
# stand-in serves (resources/service/static: bank logos, home function icons,
# adverts) and the sample photo of the phone's library (resources/photos).
# Pictograms come from the Material Icons font (Apache-2.0), which only this
# tool needs:  apt-get install fonts-material-design-icons-iconfont
# (or point IMAGEGEN_ICON_FONT at MaterialIcons-Regular.ttf). Texts are set in
# WenQuanYi Micro Hei, the client's font (scripts/bootstrap installs it).
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra -o "$out/imagegen" "$root/tools/imagegen/imagegen.cpp" \
  $(pkg-config --cflags --libs pangocairo cairo-ft freetype2) -ljpeg
mkdir -p "$root/resources/images" "$root/resources/service/static/app/bankConfig" \
  "$root/resources/service/static/app/config/fn" "$root/resources/service/static/advert" "$root/resources/photos"
"$out/imagegen" "$root/resources/images" "$root/resources/service/static" "$root/resources/photos"
