#!/usr/bin/python3
"""The mail servers of the test run, on 127.0.0.1: a plain one, one that takes mail only
after STARTTLS and a login, and one that speaks TLS from the first byte (with a login).
Every message taken is stored in the Maildir given. Senders and recipients whose local part
is "refused" are refused, so that the tests can see a refusal end in nothing delivered.

usage: smtp_server.py MAILDIR CERT KEY PLAIN_PORT STARTTLS_PORT TLS_PORT USER PASSWORD
Prints "ready" once all three listen; runs until it is terminated.
"""
import signal
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.handlers import Mailbox
from aiosmtpd.smtp import AuthResult, LoginPassword


class Refusing(Mailbox):
    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if address.lower().startswith("refused@"):
            return "550 5.7.1 sender refused"
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("refused@"):
            return "550 5.1.1 recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"


def main():
    maildir, cert, key, plain_port, starttls_port, tls_port, user, password = sys.argv[1:9]

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == user.encode()
              and auth_data.password == password.encode())
        return AuthResult(success=ok, handled=False)

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)

    handler = Refusing(maildir)
    servers = [
        Controller(handler, hostname="127.0.0.1", port=int(plain_port)),
        Controller(handler, hostname="127.0.0.1", port=int(starttls_port), tls_context=context,
                   require_starttls=True, authenticator=authenticate, auth_required=True,
                   auth_require_tls=True),
        Controller(handler, hostname="127.0.0.1", port=int(tls_port), ssl_context=context,
                   authenticator=authenticate, auth_required=True, auth_require_tls=False),
    ]
    for s in servers:
        s.start()
    print("ready", flush=True)

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    stop.wait()
    for s in servers:
        s.stop()


if __name__ == "__main__":
    main()
