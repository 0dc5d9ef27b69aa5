#!/usr/bin/python3
"""Prints the messages of a Maildir as JSON, parsed with Python's own email package (an
independent reader of what the program sent). Only messages whose envelope recipients or
subject hold TOKEN are listed.

usage: readmaildir.py MAILDIR TOKEN
"""
import email
import email.policy
import hashlib
import json
import mailbox
import sys


def main():
    maildir, token = sys.argv[1], sys.argv[2]
    out = []
    for key, raw in mailbox.Maildir(maildir, factory=None, create=False).iteritems():
        msg = email.message_from_bytes(raw.as_bytes(), policy=email.policy.default)
        rcpt = msg.get("X-RcptTo", "")
        subject = str(msg.get("Subject", ""))
        if token not in rcpt and token not in subject:
            continue
        body = msg.get_body(preferencelist=("plain",))
        attachments = []
        for part in msg.iter_attachments():
            data = part.get_payload(decode=True) or b""
            attachments.append({
                "filename": part.get_filename() or "",
                "type": part.get_content_type(),
                "size": len(data),
                "sha256": hashlib.sha256(data).hexdigest(),
                "head": data[:8].decode("latin-1"),
            })
        out.append({
            "rcpt": [r.strip() for r in rcpt.split(",") if r.strip()],
            "mailfrom": msg.get("X-MailFrom", ""),
            "from": str(msg.get("From", "")),
            "to": str(msg.get("To", "")),
            "subject": subject,
            "date": str(msg.get("Date", "")),
            "messageid": str(msg.get("Message-ID", "")),
            "body": body.get_content() if body is not None else None,
            "attachments": attachments,
            "defects": [type(d).__name__ for d in msg.defects],
        })
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
