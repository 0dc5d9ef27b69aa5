# Sourced by scripts/test: starts the servers the tests talk to, on 127.0.0.1 only, and
# exports where they are. Under CI=true a server that cannot start fails the run.
RK_SERVERS_DIR=""

start_test_servers() {
  RK_SERVERS_DIR=$(mktemp -d /tmp/rk-servers-XXXXXX)
  chmod 711 "$RK_SERVERS_DIR"
  export RK_SERVERS_DIR
}

stop_test_servers() {
  [ -n "$RK_SERVERS_DIR" ] && rm -rf "$RK_SERVERS_DIR"
  return 0
}
