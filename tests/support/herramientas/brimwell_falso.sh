#!/bin/sh
# Stand-in for the log tool: keeps the files of its contract. It reads
# brimwell_params.txt beside itself, keeps a copy of it and of its arguments
# (one a line) for the test, and answers in brimwell_result.txt as modo.txt
# beside it says:
#   ok             code 0; a check ("c") writes the compiled file (line 5)
#   sin_compilado  code 0 without the compiled file
#   codigo         code 3 with a message
#   sin_resultado  no result file
#   fifo           a FIFO nobody writes at the result file's name
#   borra          an edit ("e") deletes the configuration (line 2), code 0
d=$(dirname "$0")
printf '%s\n' "$@" > "$d/argumentos.txt"
[ -f "$d/brimwell_params.txt" ] && cp "$d/brimwell_params.txt" "$d/parametros_recibidos.txt"
modo=ok
[ -f "$d/modo.txt" ] && modo=$(cat "$d/modo.txt")
case "$modo" in
  ok)
    if [ "$3" = c ]; then
      compilado=$(sed -n 5p "$d/brimwell_params.txt")
      printf 'compilado por la herramienta' > "$compilado"
    fi
    printf '0 OK\n' > "$d/brimwell_result.txt" ;;
  sin_compilado) printf '0 OK\n' > "$d/brimwell_result.txt" ;;
  codigo) printf '3 Error en la línea 7 del perfil\nsegunda línea\n' > "$d/brimwell_result.txt" ;;
  borra)
    rm -f "$(sed -n 2p "$d/brimwell_params.txt")"
    printf '0 OK\n' > "$d/brimwell_result.txt" ;;
  sin_resultado) ;;
  fifo) rm -f "$d/brimwell_result.txt"; mkfifo "$d/brimwell_result.txt" ;;
esac
exit 0
