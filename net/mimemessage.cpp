/*
 * Turns a MimeMessage into the bytes of a mail with CRLF line ends. BuildMimeMessage reads the
 * attachments first, so a missing file stops it before anything is built, then writes the headers
 * and a quoted-printable text part. With attachments it wraps that part and one base64 part per
 * file in multipart/mixed. The helpers bring names, subject, body and file data into ASCII forms
 * that keep to the line lengths of mail, and no state is kept between calls.
 */
#include "mimemessage.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUrl>

namespace {

// Control characters count as not plain, so a text with a line break gets encoded and cannot start
// a header line of its own. An empty text is plain.
bool plainAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Encoded words of at most 75 characters, never splitting a character's UTF-8 bytes.
QByteArray encodedWords(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // 42 bytes give 56 base64 characters, and the frame around them adds 12.
    constexpr int maxBytes = 42; // words of 68 characters, so that "Subject: " and one fit a line
    QByteArray out;
    qsizetype start = 0;
    while (start < utf8.size()) {
        // If a two-byte letter takes bytes 41 and 42, the end at 42 falls on its second byte and
        // moves back to 41; the whole letter then opens the next word.
        qsizetype end = std::min<qsizetype>(start + maxBytes, utf8.size());
        // Back off continuation bytes so the word ends at a character boundary.
        while (end < utf8.size() && end > start && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        // A folded line has to start with a space. Readers drop the white space between
        // neighbouring encoded words, so the text joins up again.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    return out;
}

QByteArray displayName(const QString &name)
{
    if (!plainAscii(name))
        return encodedWords(name);
    QByteArray quoted = name.toLatin1();
    // Backslashes are doubled first; the other way round, the backslash put before a quote would
    // be doubled too and the quote would end the string.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
}

QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &c : raw)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return raw.toHex();
}

QByteArray attachmentPart(const QString &path, const QByteArray &data)
{
    // Only the last part of the path goes into the mail, not the sender's folders.
    const QString fileName = QFileInfo(path).fileName();
    const QByteArray type = QMimeDatabase().mimeTypeForFileNameAndData(fileName, data).name().toLatin1();
    QByteArray nameParam;
    QByteArray fileParam;
    // A quote or backslash would need escaping inside the quoted parameter, so such names take the
    // encoded form as well.
    if (plainAscii(fileName) && !fileName.contains(QLatin1Char('"')) && !fileName.contains(QLatin1Char('\\'))) {
        nameParam = "name=\"" + fileName.toLatin1() + '"';
        fileParam = "filename=\"" + fileName.toLatin1() + '"';
    } else {
        // RFC 2231 for the disposition; the encoded word in the type for older readers.
        nameParam = "name=\"" + encodedWords(fileName).replace("\r\n ", "") + '"';
        // For example "ø.txt" becomes %C3%B8.txt. This form stands without quotes.
        fileParam = "filename*=UTF-8''" + QUrl::toPercentEncoding(fileName);
    }
    QByteArray part;
    part += "Content-Type: " + (type.isEmpty() ? QByteArray("application/octet-stream") : type) + ";\r\n " + nameParam + "\r\n";
    part += "Content-Transfer-Encoding: base64\r\n";
    part += "Content-Disposition: attachment;\r\n " + fileParam + "\r\n\r\n";
    part += EncodeBase64Lines(data);
    return part;
}

QByteArray normalizedLines(const QString &body)
{
    QString text = body;
    // The pairs go first, or "\r\n" would turn into two line ends. EncodeQuotedPrintable splits at
    // "\n" and writes CRLF itself.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.toUtf8();
}

} // namespace

QByteArray EncodeHeaderWord(const QString &text)
{
    // A plain text that contains "=?" is encoded too, since a reader could take it for an encoded
    // word and decode it.
    if (plainAscii(text) && !text.contains(QLatin1String("=?")))
        return text.toLatin1();
    return encodedWords(text);
}

QByteArray EncodeQuotedPrintable(const QByteArray &data)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    const QList<QByteArray> lines = data.split('\n');
    for (qsizetype li = 0; li < lines.size(); ++li) {
        const QByteArray &line = lines[li];
        QByteArray current;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            const bool last = i == line.size() - 1;
            QByteArray piece;
            // Spaces at a line's end and a leading dot would not survive transport as they are.
            const bool literal = (c >= 33 && c <= 126 && c != '=' && !(c == '.' && current.isEmpty()))
                                 || ((c == ' ' || c == '\t') && !last);
            if (literal)
                piece = QByteArray(1, static_cast<char>(c));
            else
                piece = QByteArray{"="} + hex[c >> 4] + hex[c & 15];
            // A line holds at most 76 characters. Before the last byte one place is kept for the
            // "=" of a soft break, hence 75. An escape such as =C3 moves to the next line whole.
            if (current.size() + piece.size() > (last ? 76 : 75)) {
                out += current + "=\r\n";
                current.clear();
                // The dot was judged literal while the line still had text; after the break it
                // would lead the new line, so it is escaped now.
                if (piece == ".")
                    piece = "=2E";
            }
            current += piece;
        }
        out += current;
        // Only the breaks between lines are written: "a\n" splits into "a" and an empty line and
        // gives "a\r\n".
        if (li + 1 < lines.size())
            out += "\r\n";
    }
    return out;
}

QByteArray EncodeBase64Lines(const QByteArray &data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Room for a CRLF after each full line and after a shorter last one: 100 characters need 100 +
    // 2 + 2 = 104 bytes.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

QByteArray MailDate(const QDateTime &when)
{
    // Mail dates need the English day and month names, whatever language the user's system has.
    const QLocale c = QLocale::c();
    const int offset = when.offsetFromUtc() / 60;
    // The sign is written separately, as an offset of -30 minutes has the hour 0 and would lose
    // it. An offset of 330 minutes gives +0530.
    const int absOffset = std::abs(offset);
    return (c.toString(when, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) +
            QStringLiteral("%1%2%3")
                .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                .arg(absOffset / 60, 2, 10, QLatin1Char('0'))
                .arg(absOffset % 60, 2, 10, QLatin1Char('0')))
        .toLatin1();
}

bool BuildMimeMessage(const MimeMessage &message, QByteArray &out, QString &why)
{
    // Cleared first, so a failure leaves `out` empty and the reason in `why`.
    out.clear();
    QList<QPair<QString, QByteArray>> files;
    for (const QString &path : message.attachments) {
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile()) {
            why = QStringLiteral("vedlegget %1 finnes ikke").arg(path);
            return false;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            why = QStringLiteral("vedlegget %1 kan ikke leses: %2").arg(path, file.errorString());
            return false;
        }
        files.append({path, file.readAll()});
        // readAll returns what it got even when reading broke off, so only the error state shows a
        // cut attachment.
        if (file.error() != QFileDevice::NoError) {
            why = QStringLiteral("vedlegget %1 kan ikke leses: %2").arg(path, file.errorString());
            return false;
        }
    }

    const QDateTime date = message.date.isValid() ? message.date : QDateTime::currentDateTime();
    // A given id comes without angle brackets, as they are added below. Otherwise it is built from
    // the time in milliseconds, 16 random hex digits and the sender's domain, or "localhost" when
    // the address has no "@".
    QByteArray id = message.messageId.toLatin1();
    if (id.isEmpty()) {
        const qsizetype at = message.fromAddress.lastIndexOf(QLatin1Char('@'));
        const QByteArray domain = at >= 0 ? message.fromAddress.mid(at + 1).toUtf8() : QByteArray("localhost");
        id = QByteArray::number(date.toMSecsSinceEpoch()) + '.' + randomHex(8) + '@' + domain;
    }

    QByteArray h;
    h += "Date: " + MailDate(date) + "\r\n";
    h += "From: ";
    if (!message.fromName.isEmpty())
        h += displayName(message.fromName) + " ";
    h += '<' + message.fromAddress.toUtf8() + ">\r\n";
    QByteArray to;
    // Each further address goes on a folded line of its own, so a long list does not make one
    // overlong header line.
    for (const QString &a : message.to)
        to += (to.isEmpty() ? "" : ",\r\n ") + a.toUtf8();
    h += "To: " + to + "\r\n";
    h += "Subject: " + EncodeHeaderWord(message.subject) + "\r\n";
    h += "Message-ID: <" + id + ">\r\n";
    h += "MIME-Version: 1.0\r\n";

    // The blank line after the part's headers separates them from the text. Without attachments
    // these headers simply continue those of the message.
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                                + EncodeQuotedPrintable(normalizedLines(message.body)) + "\r\n";
    if (files.isEmpty()) {
        out = h + textPart;
        return true;
    }
    // "=_" never occurs in quoted-printable or base64 text, so the boundary cannot either.
    const QByteArray boundary = "=_rk_" + randomHex(12);
    out = h + "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n"
          + "This is a multi-part message in MIME format.\r\n";
    // A delimiter has to start a line, which holds because the text part and each attachment part
    // end with CRLF.
    out += "--" + boundary + "\r\n" + textPart;
    for (const auto &f : files)
        out += "--" + boundary + "\r\n" + attachmentPart(f.first, f.second);
    // The two extra hyphens mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    return true;
}
