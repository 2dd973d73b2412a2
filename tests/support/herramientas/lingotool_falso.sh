#!/bin/sh
# Stand-in for the language manager: keeps its arguments (one a line) in
# argumentos_lm.txt beside itself and, in a check run ("-f"), writes the
# validated language file named in salida_lm.txt beside it; without that
# file it validates nothing.
d=$(dirname "$0")
printf '%s\n' "$@" > "$d/argumentos_lm.txt"
valida=
for a in "$@"; do
  [ "$a" = "-f" ] && valida=1
done
if [ -n "$valida" ] && [ -f "$d/salida_lm.txt" ]; then
  printf 'idioma validado' > "$(cat "$d/salida_lm.txt")"
fi
exit 0
