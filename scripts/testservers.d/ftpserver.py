"""FTP server for the tests: one user with a password on a root folder, passive ports in a
given range, optionally explicit FTPS (AUTH TLS, protected data channel required) and a
throttled data channel, so that a test can stop the server in the middle of a transfer.

/usr/bin/python3 ftpserver.py --port P --root DIR --user U --password PW
    [--passive LOW-HIGH] [--tls CERT KEY] [--read-limit BYTES_PER_SECOND] [--read-only]
Prints "ready" on standard output once it listens.
"""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--passive")
    p.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    p.add_argument("--read-limit", type=int, default=0)
    p.add_argument("--read-only", action="store_true")
    a = p.parse_args()

    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user(a.user, a.password, a.root, perm="elr" if a.read_only else "elradfmwMT")

    if a.tls:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class EarlyHandshakeDTP(TLS_DTPHandler):
            # libcurl starts the data channel's TLS handshake as soon as it connects, before
            # it sends RETR or STOR; pyftpdlib would take that early data for a hang-up.
            def readable(self):
                if self._ssl_accepting or self._ssl_want_read:
                    return True
                if not self.receive and not self._initialized:
                    return False
                return super().readable()

        handler = TLS_FTPHandler
        handler.dtp_handler = EarlyHandshakeDTP
        handler.certfile = a.tls[0]
        handler.keyfile = a.tls[1]
        handler.tls_control_required = True
        handler.tls_data_required = True
    else:
        handler = FTPHandler
    handler.authorizer = authorizer
    if a.passive:
        low, high = a.passive.split("-")
        handler.passive_ports = range(int(low), int(high) + 1)
    if a.read_limit:
        class Throttled(ThrottledDTPHandler):
            read_limit = a.read_limit
            write_limit = a.read_limit
        handler.dtp_handler = Throttled
        # sendfile() would pass the throttle by.
        handler.use_sendfile = False

    server = FTPServer((a.host, a.port), handler)
    print("ready", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
