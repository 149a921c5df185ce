#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, when
# they are missing. Uses sudo only when not already root.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev qt6-translations-l10n libgl-dev python3 clang libclang-rt-14-dev
          g++-mingw-w64-x86-64-posix googletest wine wine64 locales notmuch
          strace fuse3 python3-pyfuse3
          xvfb openbox xdotool imagemagick fonts-ipafont wixl)
if [ "${1:-}" = "--bench" ]; then
  packages+=(nkf time)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
