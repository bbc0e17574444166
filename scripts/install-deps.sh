#!/usr/bin/env bash
# Installs what building and testing Shrinkwell needs on Debian 12, and nothing when all of
# it is there already.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libjpeg62-turbo-dev libpng-dev zlib1g-dev
  libheif-dev libwebp-dev libtiff-dev libgif-dev liblcms2-dev libexiv2-dev nettle-dev
  # JPEG XL (libjxl 0.7): outputs, inputs and the reversible recompression of JPEGs; Brotli
  # for the metadata boxes libjxl 0.7 compresses, which we write back plain
  libjxl-dev libbrotli-dev
  libgtest-dev
  # an independent reader of the metadata written, for the tests; the terminal test's python
  libimage-exiftool-perl python3
  # djxl and cjxl: an independent rebuild of the JPEGs that --lossless-jxl keeps, for the
  # tests and the bench
  libjxl-tools
  # the command-line tool: option parsing, the JSON Lines report
  libcli11-dev nlohmann-json3-dev
  # real files the tests read: colour profiles, a WebP picture, one picture in many formats
  icc-profiles-free libgs10-common gnome-backgrounds libsdl2-image-tests
  qt6-base-dev qt6-translations-l10n
  # a private session bus for the notification test
  dbus-daemon
  # the Debian package: manual pages, library dependencies, and the checks of what it installs
  # (systemd-analyze and systemd-escape for the watch's user service)
  scdoc dpkg-dev file man-db appstream desktop-file-utils lintian systemd
  bash-completion zsh fish
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
# The window's texts are Chinese: without a font that has the glyphs they show as boxes. Any
# installed one will do; where there is none, a small one.
cjk_fonts=(fonts-noto-cjk fonts-wqy-microhei fonts-wqy-zenhei fonts-arphic-uming fonts-arphic-ukai)
have_cjk=no
for p in "${cjk_fonts[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' && have_cjk=yes
done
[ "$have_cjk" = yes ] || missing+=(fonts-wqy-microhei)
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
