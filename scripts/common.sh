# Shared by scripts/run and scripts/test: the Debian packages the project needs, and the build.
set -euo pipefail

QZ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QZ_BUILD=${QZ_BUILD:-$QZ_ROOT/build}

# What the build needs (the tests and the benchmarks are built with the program); clang and its
# runtime build the backup reader's fuzzer; lld links the many test programs fast.
QZ_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libsqlite3-dev zlib1g-dev libsodium-dev
  libfreexl-dev libminizip-dev libxlsxwriter-dev
  fontconfig fonts-noto-cjk qt6-translations-l10n
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev lld
)

# What the tests open the program's files with: the .XLS and .xlsx exports in xlrd, openpyxl and
# LibreOffice, the printed PDF files in pdftotext, pdffonts and pdfinfo.
QZ_TEST_PACKAGES=(
  python3 python3-xlrd python3-openpyxl
  libreoffice-calc-nogui
  poppler-utils
)

# A virtual display for the program on a machine without a desktop session.
QZ_HEADLESS_PACKAGES=(xvfb xauth)

qz_install_packages() {
  local missing=() p
  for p in "${QZ_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

qz_build() {
  cmake -S "$QZ_ROOT" -B "$QZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$QZ_BUILD" -j"$(nproc)"
}
