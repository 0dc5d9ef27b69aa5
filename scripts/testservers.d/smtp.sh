# The mail servers (scripts/testservers.d/smtp_server.py, on Debian's python3-aiosmtpd):
#   RK_SMTP_HOST, RK_SMTP_PORT           plain SMTP, no login
#   RK_SMTPS_PORT                        STARTTLS required, then AUTH with RK_SMTP_USER and
#                                        RK_SMTP_PASSWORD
#   RK_SMTP_TLS_PORT                     TLS from the first byte, AUTH as above
#   RK_SMTP_CERT                         the servers' self-signed certificate (for 127.0.0.1)
#   RK_SMTP_MAILDIR                      the Maildir every accepted message goes to
RK_SMTP_PID=""

start_smtp() {
  local dir="$RK_SERVERS_DIR/smtp"
  mkdir -p "$dir"
  if ! openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" \
        -addext "subjectAltName=IP:127.0.0.1" -keyout "$dir/key.pem" -out "$dir/cert.pem" \
        >"$dir/openssl.log" 2>&1; then
    server_failed "SMTP: no certificate could be made (see $dir/openssl.log)"; return
  fi
  local plain starttls tls
  plain=$(free_port); starttls=$(free_port); tls=$(free_port)
  RK_SMTP_PASSWORD=$(head -c 9 /dev/urandom | od -An -tx1 | tr -d ' \n')
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/smtp_server.py" "$dir/Maildir" "$dir/cert.pem" \
      "$dir/key.pem" "$plain" "$starttls" "$tls" rkmail "$RK_SMTP_PASSWORD" \
      >"$dir/server.log" 2>&1 &
  RK_SMTP_PID=$!
  local i
  for i in $(seq 1 100); do
    grep -q '^ready' "$dir/server.log" 2>/dev/null && break
    kill -0 "$RK_SMTP_PID" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^ready' "$dir/server.log" 2>/dev/null; then
    server_failed "SMTP server did not start (see $dir/server.log)"
    stop_smtp; return
  fi
  export RK_SMTP_HOST=127.0.0.1 RK_SMTP_PORT=$plain RK_SMTPS_PORT=$starttls RK_SMTP_TLS_PORT=$tls \
         RK_SMTP_USER=rkmail RK_SMTP_PASSWORD RK_SMTP_CERT="$dir/cert.pem" RK_SMTP_MAILDIR="$dir/Maildir"
  echo "test servers: SMTP on 127.0.0.1:$plain, STARTTLS+AUTH on :$starttls, TLS+AUTH on :$tls"
}

stop_smtp() {
  if [ -n "$RK_SMTP_PID" ]; then
    kill "$RK_SMTP_PID" 2>/dev/null || true
    wait "$RK_SMTP_PID" 2>/dev/null || true
    RK_SMTP_PID=""
  fi
}

RK_SERVERS+=(smtp)
