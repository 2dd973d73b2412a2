#!/usr/bin/env bash
# scripts/run.sh as a user meets it, on a copy of the scripts with stand-ins
# for dpkg-query, apt-get, sudo and cmake first in PATH (nothing is
# installed or built):
#   jobs   JOBS limits the build ("-j"), all processors without it.
#   lock   another program holds the package manager's lock: run.sh waits
#          for it, says so, and installs once it is free; held past the
#          wait, it stops with a clear message and installs nothing.
#   tras_pruebas  after what scripts/test.sh installs, run.sh calls no apt
#          and no sudo: a normal user runs it with nothing more.
#   sin_sudo  a normal user without sudo, a package missing: run.sh says
#          which and how to install it, and builds nothing.
set -euo pipefail
ROOT="$1"
CASO="$2"
T="$(mktemp -d)"
trap 'kill $(jobs -p) 2>"$T/kill" || true; rm -rf "$T"' EXIT

mkdir -p "$T/repo/scripts" "$T/bin" "$T/repo/build/release/app"
cp "$ROOT/scripts/run.sh" "$ROOT/scripts/install-deps.sh" "$T/repo/scripts/"
# The program the build would have made: it notes that it started.
printf '#!/bin/sh\necho arrancado > "%s/arrancado"\n' "$T" >"$T/repo/build/release/app/Setara"
# cmake notes its build line.
printf '#!/bin/sh\ncase "$*" in *--build*) echo "$*" >> "%s/cmake";; esac\n' "$T" >"$T/bin/cmake"
# Every package is installed but xdg-utils, until apt-get installs it.
cat >"$T/bin/dpkg-query" <<FIN
#!/bin/sh
for p in "\$@"; do :; done
if [ "\$p" = xdg-utils ] && [ ! -e "$T/instalado" ]; then exit 1; fi
echo 'install ok installed'
FIN
cat >"$T/bin/apt-get" <<FIN
#!/bin/sh
echo "apt-get \$*" >> "$T/apt"
case "\$*" in *install*) touch "$T/instalado";; esac
FIN
printf '#!/bin/sh\nexec "$@"\n' >"$T/bin/sudo"
chmod +x "$T/bin/"* "$T/repo/build/release/app/Setara" "$T/repo/scripts/"*.sh
export PATH="$T/bin:$PATH" DISPLAY=:0

falla() {
  echo "$*"
  exit 1
}

case "$CASO" in
  jobs)
    touch "$T/instalado"
    JOBS=2 "$T/repo/scripts/run.sh" >"$T/salida" 2>&1 || falla "run.sh failed: $(cat "$T/salida")"
    grep -q -- "-j 2 " "$T/cmake" || falla "JOBS=2 not passed to the build: $(cat "$T/cmake")"
    [ -e "$T/arrancado" ] || falla "the program was not started"
    rm "$T/cmake"
    env -u JOBS "$T/repo/scripts/run.sh" >"$T/salida" 2>&1 || falla "run.sh failed: $(cat "$T/salida")"
    grep -q -- "-j $(nproc) " "$T/cmake" || falla "without JOBS the build is not on every processor: $(cat "$T/cmake")"
    ;;
  lock)
    cerrojo="$T/lock-frontend"
    touch "$cerrojo"
    export SETARA_CERROJOS_APT="$cerrojo"
    # Held until the file "suelta" appears; the wait starts once the kernel
    # lists the lock.
    sujeta() {
      flock "$cerrojo" sh -c "while [ ! -e '$T/suelta' ]; do sleep 0.1; done" &
      local ino
      ino="$(stat -c %i "$cerrojo")"
      for _ in $(seq 100); do
        grep -q ":$ino " /proc/locks && return 0
        sleep 0.05
      done
      falla "the test could not take the lock"
    }

    # Held past the wait: a clear message, nothing installed, no build.
    sujeta
    if SETARA_ESPERA_APT=1 "$T/repo/scripts/run.sh" >"$T/salida" 2>&1; then
      falla "run.sh went on with the lock held: $(cat "$T/salida")"
    fi
    grep -q "Waiting for the package manager: process [0-9]* (flock) holds its lock" "$T/salida" ||
      falla "no word of the wait: $(cat "$T/salida")"
    grep -q "still busy after 1 s" "$T/salida" || falla "no clear end of the wait: $(cat "$T/salida")"
    [ ! -e "$T/apt" ] || falla "apt-get ran with the lock held: $(cat "$T/apt")"
    [ ! -e "$T/cmake" ] || falla "the build ran without its packages"
    touch "$T/suelta"
    wait

    # Freed during the wait: run.sh goes on, installs and starts.
    rm -f "$T/suelta"
    sujeta
    SETARA_ESPERA_APT=60 "$T/repo/scripts/run.sh" >"$T/salida" 2>&1 &
    corre=$!
    for _ in $(seq 200); do
      grep -qs "Waiting for the package manager" "$T/salida" && break
      sleep 0.05
    done
    [ ! -e "$T/apt" ] || falla "apt-get ran with the lock held"
    touch "$T/suelta"
    wait "$corre" || falla "run.sh failed once the lock was free: $(cat "$T/salida")"
    grep -q "free again" "$T/salida" || falla "no word that the wait ended: $(cat "$T/salida")"
    grep -q "install.*xdg-utils" "$T/apt" || falla "xdg-utils not installed: $(cat "$T/apt")"
    [ -e "$T/arrancado" ] || falla "the program was not started"
    ;;
  tras_pruebas | sin_sudo)
    # A package database of the test's own: apt-get install records the
    # packages it is given.
    : >"$T/db"
    cat >"$T/bin/dpkg-query" <<FIN
#!/bin/sh
for p in "\$@"; do :; done
grep -qx "\$p" "$T/db" || exit 1
echo 'install ok installed'
FIN
    cat >"$T/bin/apt-get" <<FIN
#!/bin/sh
echo "apt-get \$*" >> "$T/apt"
case "\$*" in *install*) for p in "\$@"; do case "\$p" in -*|install) ;; *) echo "\$p" >> "$T/db";; esac; done;; esac
FIN
    chmod +x "$T/bin/dpkg-query" "$T/bin/apt-get"
    # What scripts/test.sh installs, as it asks for it.
    grep -q '^scripts/install-deps.sh$' "$ROOT/scripts/test.sh" || falla "scripts/test.sh no longer calls install-deps.sh alone"
    "$T/repo/scripts/install-deps.sh" >"$T/salida" 2>&1 || falla "install-deps.sh failed: $(cat "$T/salida")"
    rm -f "$T/apt"
    if [ "$CASO" = tras_pruebas ]; then
      # From now on any apt or sudo is a failure.
      for orden in apt-get sudo; do
        printf '#!/bin/sh\necho "llamado: %s $*" >> "%s/apt"\nexit 97\n' "$orden" "$T" >"$T/bin/$orden"
        chmod +x "$T/bin/$orden"
      done
      "$T/repo/scripts/run.sh" >"$T/salida" 2>&1 || falla "run.sh failed after the tests' packages: $(cat "$T/salida")"
      [ ! -e "$T/apt" ] || falla "run.sh called apt after the tests' packages: $(cat "$T/apt")"
      [ -e "$T/arrancado" ] || falla "the program was not started"
    else
      # A normal user, a package missing, and no sudo anywhere on the PATH.
      grep -v '^xdg-utils$' "$T/db" >"$T/db2" && mv "$T/db2" "$T/db"
      rm "$T/bin/sudo"
      printf '#!/bin/sh\ncase "$1" in -u) echo 1000;; *) echo "uid=1000(usuario)";; esac\n' >"$T/bin/id"
      chmod +x "$T/bin/id"
      mkdir "$T/sys"
      for orden in bash dirname grep awk stat cat sleep nproc mkdir; do
        ln -s "$(command -v "$orden")" "$T/sys/$orden"
      done
      if PATH="$T/bin:$T/sys" "$T/repo/scripts/run.sh" >"$T/salida" 2>&1; then
        falla "run.sh went on without its packages: $(cat "$T/salida")"
      fi
      grep -q "command not found" "$T/salida" && falla "the shell's error, not the script's: $(cat "$T/salida")"
      grep -q "These Debian packages are missing: xdg-utils" "$T/salida" || falla "the package is not named: $(cat "$T/salida")"
      grep -q "apt-get install --no-install-recommends xdg-utils" "$T/salida" ||
        falla "no word of how to install it: $(cat "$T/salida")"
      [ ! -e "$T/apt" ] || falla "apt-get ran: $(cat "$T/apt")"
      [ ! -e "$T/cmake" ] || falla "the build ran without its packages"
      [ ! -e "$T/arrancado" ] || falla "the program was started"
    fi
    ;;
  *) falla "unknown case $CASO" ;;
esac
