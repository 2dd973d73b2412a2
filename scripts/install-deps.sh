#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need,
# and the further packages named as arguments: a script that alone needs
# some (scripts/capturas.sh its virtual X server, scripts/fuzz.sh clang)
# asks for them in its own step.
#
#   scripts/install-deps.sh [package...]
#
# Each package is checked by the name dpkg records it under (a virtual name
# that another package provides is never recorded as installed). When all
# are present no apt command runs, so a second run works offline and as a
# normal user.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build ccache pkgconf
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libxml2-dev libxml2-utils libxslt1-dev xsltproc libssl-dev openssl zlib1g-dev libminizip-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2
  poppler-utils sqlite3
  "$@"
)

instalado() {
  dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q '^install ok installed$'
}

faltan() {
  local p
  for p in "${PACKAGES[@]}"; do
    instalado "$p" || echo "$p"
  done
}

mapfile -t missing < <(faltan)
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

# A name apt accepts but dpkg never records would send every later run to
# apt again: refuse it now.
mapfile -t missing < <(faltan)
if [ ${#missing[@]} -ne 0 ]; then
  echo "Not recorded as installed after apt-get install: ${missing[*]}" >&2
  echo "(a virtual name? list the package that provides it)" >&2
  exit 1
fi
