#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need,
# and the further packages named as arguments: a script that alone needs
# some (scripts/capturas.sh its virtual X server, scripts/fuzz.sh clang)
# asks for them in its own step. What scripts/run.sh needs is all here, so
# that a run.sh after scripts/test.sh installs nothing.
#
#   scripts/install-deps.sh [package...]
#
# Each package is checked by the name dpkg records it under (a virtual name
# that another package provides is never recorded as installed). When all
# are present no apt command runs, so a second run works offline and as a
# normal user.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build ccache lld pkgconf
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libxml2-dev libxml2-utils libxslt1-dev xsltproc libssl-dev openssl zlib1g-dev libminizip-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2
  poppler-utils sqlite3
  # newuidmap and newgidmap: a second user for the tests run unprivileged
  uidmap
  qt6-translations-l10n
  # xdg-email and xdg-open: mails and folders handed to the desktop
  xdg-utils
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

# Another program (an unattended upgrade, a software centre, a second
# apt-get) may hold the package manager's locks. apt is waited for at most
# SETARA_ESPERA_APT seconds (300 by default), saying so, and then this stops
# with a clear message instead of apt's lock error.
ESPERA_APT="${SETARA_ESPERA_APT:-300}"
read -r -a CERROJOS_APT <<<"${SETARA_CERROJOS_APT:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"

# Who holds a lock on one of those files, from the kernel's list of locks
# ("process <pid> (<name>)"); nothing when they are all free.
titular_cerrojo() {
  local f dev ino clave pid
  [ -r /proc/locks ] || return 0
  for f in "${CERROJOS_APT[@]}"; do
    [ -e "$f" ] || continue
    dev="$(stat -L -c '%d' "$f")"
    ino="$(stat -L -c '%i' "$f")"
    # The kernel writes the device as major:minor in hexadecimal.
    clave="$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) "$ino")"
    pid="$(awk -v k="$clave" '$2 != "->" && $6 == k { print $5; exit }' /proc/locks)"
    [ -n "$pid" ] || continue
    if [ "$pid" -gt 0 ] 2>/dev/null && [ -r "/proc/$pid/comm" ]; then
      echo "process $pid ($(cat "/proc/$pid/comm" 2>/dev/null))"
    else
      echo "another process"
    fi
    return 0
  done
}

espera_gestor_paquetes() {
  local titular inicio
  titular="$(titular_cerrojo)"
  [ -n "$titular" ] || return 0
  echo "Waiting for the package manager: $titular holds its lock (at most ${ESPERA_APT} s)..." >&2
  inicio=$SECONDS
  while titular="$(titular_cerrojo)"; [ -n "$titular" ]; do
    if ((SECONDS - inicio >= ESPERA_APT)); then
      echo "The package manager is still busy after ${ESPERA_APT} s: $titular holds its lock." >&2
      echo "Nothing was installed. Let it finish, then run this again (SETARA_ESPERA_APT sets the wait in seconds)." >&2
      exit 1
    fi
    sleep 0.5
  done
  echo "The package manager is free again; going on." >&2
}

mapfile -t missing < <(faltan)
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  # A normal user without sudo is told what to install, and how, rather
  # than meeting the shell's "sudo: command not found".
  if ! command -v sudo >/dev/null 2>&1; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Installing them needs root, and sudo is not installed. As root, run:" >&2
    echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
    echo "then run this again as yourself." >&2
    exit 1
  fi
  SUDO=(sudo)
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# apt waits as long itself should the lock be taken between the check and
# its start.
espera_gestor_paquetes
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout="$ESPERA_APT" update -qq
espera_gestor_paquetes
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout="$ESPERA_APT" install -y -qq --no-install-recommends "${missing[@]}"

# A name apt accepts but dpkg never records would send every later run to
# apt again: refuse it now.
mapfile -t missing < <(faltan)
if [ ${#missing[@]} -ne 0 ]; then
  echo "Not recorded as installed after apt-get install: ${missing[*]}" >&2
  echo "(a virtual name? list the package that provides it)" >&2
  exit 1
fi
