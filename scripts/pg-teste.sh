#!/usr/bin/env bash
# A throwaway PostgreSQL server on 127.0.0.1, for the tests and benchmarks of the shared archive.
#   pg-teste.sh iniciar PASTA [--sem-tls]
#                               initdb into PASTA/dados and start it on a free port; PASTA/endereco says
#                               where it listens, with which superuser and password, and where its certificate is.
#                               TLS is on, as on Debian's server, with a self-signed certificate made now by
#                               openssl (PASTA/certificado.pem); --sem-tls starts it with ssl = off.
#   pg-teste.sh certificado PASTA CRT KEY
#                               the server shows that certificate from now on (reloaded, clients stay)
#   pg-teste.sh parar PASTA     stop it, keeping its data
#   pg-teste.sh voltar PASTA    start it again on the same port
#   pg-teste.sh remover PASTA   stop it and remove PASTA
# Connections are logged (log_connections), so a test can see what reached the server.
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
  local ssl=on
  if [ -f "$pasta/sem-tls" ]; then ssl=off; fi
  "${como[@]}" "$bin/pg_ctl" -D "$pasta/dados" -l "$pasta/servidor.log" -w -t 60 start \
    -o "-p $1 -k $pasta -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off \
        -c full_page_writes=off -c max_connections=300 -c ssl=$ssl -c log_connections=on" >/dev/null
}

# The server's certificate and key, owner-only as PostgreSQL demands; a copy of the certificate for the tests.
usar_certificado() {
  install -m 600 "$1" "$pasta/dados/server.crt"
  install -m 600 "$2" "$pasta/dados/server.key"
  dono "$pasta/dados/server.crt" "$pasta/dados/server.key"
  install -m 644 "$1" "$pasta/certificado.pem"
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
  # Logins over TCP with a password; the user "tarvela_barrado" is turned away by this file itself, and
  # "tarvela_senha_aberta" is asked for its password in clear (the "password" method).
  cat > "$pasta/dados/pg_hba.conf" <<'FIM'
local all all trust
host all tarvela_barrado 127.0.0.1/32 reject
host all tarvela_senha_aberta 127.0.0.1/32 password
host all all 127.0.0.1/32 scram-sha-256
FIM
  dono "$pasta/dados/pg_hba.conf"
  if [ "${3:-}" = "--sem-tls" ]; then
    touch "$pasta/sem-tls"
  else
    # A self-signed certificate, as Debian's "snakeoil" one.
    ( umask 077
      openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=servidor-de-teste" \
        -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
        -keyout "$pasta/chave.key" -out "$pasta/certificado-inicial.pem" >/dev/null 2>&1 )
    usar_certificado "$pasta/certificado-inicial.pem" "$pasta/chave.key"
    rm -f "$pasta/chave.key" "$pasta/certificado-inicial.pem"
  fi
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
certificado)
  usar_certificado "${3:?o certificado}" "${4:?a chave}"
  "${como[@]}" "$bin/pg_ctl" -D "$pasta/dados" -w reload >/dev/null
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
