# FTP servers of the tests (pyftpdlib): plain FTP and explicit FTPS, each with a user, a
# password and a root folder of its own. The tests that stop a server in the middle of a
# transfer start a private one with the same script (RK_FTP_SERVER_SCRIPT).
RK_FTP_PIDS=()

# start_ftp_one NAME ROOT PORT [extra args...]: starts one server and waits until it listens.
start_ftp_one() {
  local name=$1 root=$2 port=$3
  shift 3
  local log="$RK_SERVERS_DIR/$name.log"
  mkdir -p "$root"
  /usr/bin/python3 "$RK_FTP_SERVER_SCRIPT" --port "$port" --root "$root" \
    --user rkftp --password "$RK_FTP_PASSWORD" "$@" >"$log" 2>&1 &
  local pid=$!
  local i
  for i in $(seq 1 100); do
    if grep -q '^ready' "$log" 2>/dev/null; then
      RK_FTP_PIDS+=("$pid")
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  return 1
}

start_ftp() {
  RK_FTP_SERVER_SCRIPT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/ftpserver.py"
  export RK_FTP_SERVER_SCRIPT RK_FTP_PYTHON=/usr/bin/python3
  if ! /usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null; then
    server_failed "pyftpdlib is missing (python3-pyftpdlib)"; return
  fi
  RK_FTP_PASSWORD=$(head -c 9 /dev/urandom | od -An -tx1 | tr -d ' \n')
  local port low
  port=$(free_port)
  low=$(( (port % 20000) + 30000 ))
  if ! start_ftp_one ftp "$RK_SERVERS_DIR/ftp-root" "$port" --passive "$low-$((low + 49))"; then
    server_failed "FTP server did not start (see $RK_SERVERS_DIR/ftp.log)"; return
  fi
  export RK_FTP_HOST=127.0.0.1 RK_FTP_PORT=$port RK_FTP_USER=rkftp RK_FTP_PASSWORD
  export RK_FTP_ROOT="$RK_SERVERS_DIR/ftp-root"
  echo "test servers: FTP on 127.0.0.1:$port"

  # FTPS with a certificate made for this run.
  local cert="$RK_SERVERS_DIR/ftps-cert.pem" key="$RK_SERVERS_DIR/ftps-key.pem"
  if ! openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
        -addext subjectAltName=IP:127.0.0.1 -keyout "$key" -out "$cert" \
        >"$RK_SERVERS_DIR/ftps-openssl.log" 2>&1; then
    server_failed "openssl could not make the FTPS certificate"; return
  fi
  port=$(free_port)
  low=$(( (port % 20000) + 30000 ))
  if ! start_ftp_one ftps "$RK_SERVERS_DIR/ftps-root" "$port" --passive "$low-$((low + 49))" \
        --tls "$cert" "$key"; then
    server_failed "FTPS server did not start (see $RK_SERVERS_DIR/ftps.log)"; return
  fi
  export RK_FTPS_HOST=127.0.0.1 RK_FTPS_PORT=$port RK_FTPS_USER=rkftp
  export RK_FTPS_PASSWORD=$RK_FTP_PASSWORD RK_FTPS_ROOT="$RK_SERVERS_DIR/ftps-root"
  export RK_FTPS_CERT=$cert RK_FTPS_KEY=$key
  echo "test servers: FTPS on 127.0.0.1:$port"
}

stop_ftp() {
  local pid
  for pid in "${RK_FTP_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${RK_FTP_PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  RK_FTP_PIDS=()
}

RK_SERVERS+=(ftp)
