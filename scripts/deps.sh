#!/usr/bin/env bash
# Installs the Debian packages Quorlin needs that are not installed yet.
#   scripts/deps.sh build   - what building and running needs
#   scripts/deps.sh test    - that plus the headless services and tools the tests use
set -euo pipefail

build_packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev libqt6svg6 qt6-image-formats-plugins
  qt6-qpa-plugins libpoppler-qt6-dev libtesseract-dev tesseract-ocr-eng tesseract-ocr-kor tesseract-ocr-khm
  libzxing-dev libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev libavdevice-dev
  libpulse-dev libxcb1-dev libxcb-xinput-dev libxcb-xtest0-dev libxcb-shm0-dev libxcb-randr0-dev
  libxcb-composite0-dev libxcb-shape0-dev libxcb-xfixes0-dev libxcb-damage0-dev libxcb-render0-dev libxcb-keysyms1-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev libx11-dev
  libxtst-dev libxi-dev libxrandr-dev libgif-dev zlib1g-dev libheif-dev libreoffice-impress
  libdeflate-dev
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us
  fonts-nanum fonts-nanum-extra fonts-khmeros fonts-dejavu-core
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  shared-mime-info desktop-file-utils qt6-translations-l10n
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils openbox trayer xcompmgr
  pulseaudio pulseaudio-utils ffmpeg qrencode sox espeak-ng imagemagick xclip
  poppler-utils qpdf libheif-examples tesseract-ocr tk
  scrot maim gromit-mpx xzoom
  pocketsphinx-testdata python3
)

wanted=("${build_packages[@]}")
if [ "${1:-build}" = "test" ]; then
  wanted+=("${test_packages[@]}")
fi

# One query for all of them: a query per package costs seconds on a busy machine, and the test
# command asks on every run.
declare -A installed=()
while IFS=$'\t' read -r package status; do
  if [ "$status" = "install ok installed" ]; then
    installed[${package%%:*}]=1
  fi
done < <(dpkg-query -W -f='${Package}\t${Status}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for package in "${wanted[@]}"; do
  [ -n "${installed[$package]:-}" ] || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
