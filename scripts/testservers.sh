# Sourced by scripts/test: starts the servers the tests talk to, on 127.0.0.1 only, and
# exports where they are. Under CI=true a server that cannot start fails the run; outside
# CI a missing server only leaves its tests skipped.
RK_SERVERS_DIR=""
PG_BIN=/usr/lib/postgresql/15/bin

free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

server_failed() {
  echo "test servers: $1" >&2
  if [ "${CI:-}" = "true" ]; then
    exit 1
  fi
}

start_postgres() {
  local dir="$RK_SERVERS_DIR/pg"
  mkdir -p "$dir"
  chown postgres "$dir" 2>/dev/null || true
  local as_pg=()
  [ "$(id -u)" -eq 0 ] && as_pg=(runuser -u postgres --)
  local port
  port=$(free_port)
  local pwfile="$RK_SERVERS_DIR/pg.pw"
  RK_PG_PASSWORD=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  printf '%s\n' "$RK_PG_PASSWORD" > "$pwfile"
  chown postgres "$pwfile" 2>/dev/null || true
  if ! "${as_pg[@]}" "$PG_BIN/initdb" -D "$dir/data" -U rktest --pwfile="$pwfile" \
        -A scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$RK_SERVERS_DIR/pg-initdb.log" 2>&1; then
    server_failed "PostgreSQL initdb failed (see $RK_SERVERS_DIR/pg-initdb.log)"; return
  fi
  if ! "${as_pg[@]}" "$PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c max_connections=200 -c fsync=off" start >/dev/null; then
    server_failed "PostgreSQL did not start (see $dir/server.log)"; return
  fi
  export RK_PG_HOST=127.0.0.1 RK_PG_PORT=$port RK_PG_USER=rktest RK_PG_PASSWORD RK_PG_DB=postgres
  RK_PG_DATA="$dir/data"
  echo "test servers: PostgreSQL on 127.0.0.1:$port"
}

stop_postgres() {
  if [ -n "${RK_PG_DATA:-}" ]; then
    local as_pg=()
    [ "$(id -u)" -eq 0 ] && as_pg=(runuser -u postgres --)
    "${as_pg[@]}" "$PG_BIN/pg_ctl" -D "$RK_PG_DATA" -m fast -w stop >/dev/null 2>&1 || true
  fi
}

# Further servers (mail, file transfer) each live in a file of scripts/testservers.d/ that
# defines start_<name> and stop_<name> and adds <name> to RK_SERVERS.
RK_SERVERS=(postgres)
for rk_server_file in "$(dirname "${BASH_SOURCE[0]}")"/testservers.d/*.sh; do
  [ -e "$rk_server_file" ] && source "$rk_server_file"
done
unset rk_server_file

start_test_servers() {
  RK_SERVERS_DIR=$(mktemp -d /tmp/rk-servers-XXXXXX)
  chmod 711 "$RK_SERVERS_DIR"
  export RK_SERVERS_DIR
  local s
  for s in "${RK_SERVERS[@]}"; do
    "start_$s"
  done
}

stop_test_servers() {
  local s
  for s in "${RK_SERVERS[@]}"; do
    "stop_$s"
  done
  [ -n "$RK_SERVERS_DIR" ] && rm -rf "$RK_SERVERS_DIR"
  return 0
}
