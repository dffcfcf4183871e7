#!/usr/bin/env bash
# Installs the Debian packages Quarvel needs to build, test and run, when
# they are missing. Uses sudo when not run as root.
set -euo pipefail

# A loaded candidate's library is identified by its SHA-256 hash (libcrypto).
# The window's faces come from the DejaVu fonts (the condensed ones are in
# the extra package). Qt Charts' CMake files need Qt's OpenGL ones, which its
# package does not pull in. The documentation check is a Python script. The
# window's end-to-end tests close it on a virtual X server through xcb. The
# statistics take their distributions from Boost's math headers. A loaded
# candidate's child runs under a system-call filter (libseccomp).
# scripts/coverage-fuzzer.sh builds a libFuzzer program with clang.
PACKAGES=(g++ cmake ninja-build qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-dejavu-extra
          libcli11-dev nlohmann-json3-dev libsqlite3-dev libpq-dev python3 libssl-dev libxcb1-dev pkgconf
          libboost-dev libseccomp-dev clang libfuzzer-14-dev)
# The window tests read printed PDF files back with poppler's tools; the
# store's tests run a throwaway PostgreSQL server and load the report page
# in a headless Chromium. The CI recipe's test reads the program's results
# with the tools CI jobs use: Google Benchmark's compare.py (which needs
# SciPy) and a JUnit XML parser, in Debian's own Python.
if [[ "${QUARVEL_GUI_TEST_TOOLS:-0}" == 1 ]]; then
  PACKAGES+=(xvfb xauth poppler-utils postgresql chromium libbenchmark-tools python3-scipy python3-junitparser)
fi
# scripts/screenshot.sh drives the window on a virtual screen.
if [[ "${QUARVEL_SCREENSHOT_TOOLS:-0}" == 1 ]]; then PACKAGES+=(xvfb xauth xdotool imagemagick); fi

missing=()
for package in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Waits for another apt-get on the machine instead of failing at once.
wait_for_lock=(-o DPkg::Lock::Timeout=600)
"${as_root[@]}" apt-get "${wait_for_lock[@]}" update -qq
"${as_root[@]}" apt-get "${wait_for_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
