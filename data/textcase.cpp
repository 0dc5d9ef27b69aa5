/*
 * Upper-cases texts for searching, in C++ through SearchUpper and in SQL through sqlUpper, which
 * hands any text beyond ASCII to the same SearchUpper.
 */
#include "textcase.h"

#include <sqlite3.h>

QString SearchUpper(const QString &text)
{
    return text.toUpper();
}

namespace {

void sqlUpper(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    // Read after the text: fetching the text may convert the value, and the length must be that of
    // the converted bytes.
    const int n = sqlite3_value_bytes(argv[0]);
    if (!bytes) {
        sqlite3_result_null(ctx);
        return;
    }
    // Most memo text is plain ASCII: upper-case it byte by byte without the round trip
    // through UTF-16. Any byte above 127 takes the full Unicode path.
    bool ascii = true;
    for (int i = 0; i < n && ascii; ++i)
        ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    if (ascii) {
        // The extra byte holds the closing zero; it also keeps an empty text from asking for 0
        // bytes, which returns null as if memory had run out.
        char *out = static_cast<char *>(sqlite3_malloc(n + 1));
        if (!out) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        for (int i = 0; i < n; ++i) {
            const char c = bytes[i];
            out[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        }
        out[n] = 0;
        sqlite3_result_text(ctx, out, n, sqlite3_free);
        return;
    }
    const QByteArray up = SearchUpper(QString::fromUtf8(bytes, n)).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since up is gone on return.
    sqlite3_result_text(ctx, up.constData(), int(up.size()), SQLITE_TRANSIENT);
}

} // namespace

void RegisterTextFunctions(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "rk_upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               sqlUpper, nullptr, nullptr, nullptr);
}
