#!/usr/bin/env bash
# A throwaway PostgreSQL server on 127.0.0.1, for the tests and benchmarks of the shared archive.
#   pg-teste.sh iniciar PASTA   initdb into PASTA/dados and start it on a free port; PASTA/endereco says
#                               where it listens and with which superuser and password
#   pg-teste.sh parar PASTA     stop it, keeping its data
#   pg-teste.sh voltar PASTA    start it again on the same port
#   pg-teste.sh remover PASTA   stop it and remove PASTA
# PostgreSQL refuses to run as root: as root the server runs as the user "postgres" (Debian's package makes it).
set -euo pipefail
acao="${1:?ação: iniciar, parar, voltar ou remover}"
pasta="${2:?a pasta do servidor}"

bin="${TARVELA_PG_BIN:-}"
if [ -z "$bin" ]; then
  bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
fi
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "pg-teste: o PostgreSQL não está instalado (pacote postgresql)" >&2
  exit 3
fi

como=()
if [ "$(id -u)" -eq 0 ]; then como=(runuser -u postgres --); fi
dono() { if [ ${#como[@]} -gt 0 ]; then chown postgres: "$@"; fi; }

ligar() {
  "${como[@]}" "$bin/pg_ctl" -D "$pasta/dados" -l "$pasta/servidor.log" -w -t 60 start \
    -o "-p $1 -k $pasta -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off \
        -c full_page_writes=off -c max_connections=300" >/dev/null
}

case "$acao" in
iniciar)
  mkdir -p "$pasta"
  chmod 700 "$pasta"
  dono "$pasta"
  senha="$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')"
  ( umask 077; printf '%s\n' "$senha" > "$pasta/senha-inicial" )
  dono "$pasta/senha-inicial"
  if ! "${como[@]}" "$bin/initdb" -D "$pasta/dados" -U tarvela_teste --pwfile="$pasta/senha-inicial" -E UTF8 \
       --locale=C.UTF-8 --no-sync -A scram-sha-256 >"$pasta/initdb.log" 2>&1; then
    cat "$pasta/initdb.log" >&2
    exit 1
  fi
  rm -f "$pasta/senha-inicial"
  # Logins over TCP with a password; the user "tarvela_barrado" is turned away by this file itself.
  cat > "$pasta/dados/pg_hba.conf" <<'FIM'
local all all trust
host all tarvela_barrado 127.0.0.1/32 reject
host all all 127.0.0.1/32 scram-sha-256
FIM
  dono "$pasta/dados/pg_hba.conf"
  porta=""
  for _ in $(seq 1 30); do
    candidata=$((20000 + RANDOM % 30000))
    if ligar "$candidata" 2>/dev/null; then porta="$candidata"; break; fi
  done
  if [ -z "$porta" ]; then
    echo "pg-teste: o servidor não subiu em nenhuma porta" >&2
    cat "$pasta/servidor.log" >&2 || true
    exit 1
  fi
  printf 'host=127.0.0.1\nporta=%s\nusuario=tarvela_teste\nsenha=%s\n' "$porta" "$senha" > "$pasta/endereco"
  ;;
parar)
  "${como[@]}" "$bin/pg_ctl" -D "$pasta/dados" -m fast -w stop >/dev/null
  ;;
voltar)
  ligar "$(sed -n 's/^porta=//p' "$pasta/endereco")"
  ;;
remover)
  if [ -f "$pasta/dados/postmaster.pid" ]; then
    "${como[@]}" "$bin/pg_ctl" -D "$pasta/dados" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$pasta"
  ;;
*)
  echo "pg-teste: ação desconhecida: $acao" >&2
  exit 2
  ;;
esac
