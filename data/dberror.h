#pragma once
// The last error of a database operation. The engine never shows a window: an operation
// returns false and leaves one of these behind, and the caller reports it (the guarded table
// operations turn the code into the error window's texts).
#include <QString>

namespace DbErrorCode {
// Codes the error window knows; everything else is reported with code 0.
constexpr int None = 0;
constexpr int FileNotFound = 2;         // "Filen fins ikke"
constexpr int AccessDenied = 5;         // "Ikke tilgang til fil/mappe"
constexpr int OutOfMemory = 8;          // "Ikke nok internminne"
constexpr int DataError = 13;           // "Feil i data": damaged or foreign file
constexpr int WriteFault = 29;          // "Skrivefeil"
constexpr int ReadFault = 30;           // "Lesefeil"
constexpr int SharingViolation = 32;    // the table is open exclusively elsewhere
constexpr int LockViolation = 33;       // another connection holds the lock too long
constexpr int DiskFull = 39;
constexpr int ServerNotFound = 4098;
constexpr int SessionFailed = 4099;
constexpr int CannotOpenTable = 4100;
constexpr int DatabaseMissing = 4101;
constexpr int KeyViolation = 9729;
constexpr int FieldRequired = 9732;
constexpr int MasterRecordMissing = 9733;
// Posting over a record another desk changed or deleted since it was read. Outside the
// error window's ranges, so it is shown by its message alone.
constexpr int RecordChanged = 8708;
} // namespace DbErrorCode

struct DbError {
    int code = DbErrorCode::None;
    QString message;   // what went wrong, in the program's language where we word it ourselves
    QString detail;    // the engine's own text, for the log
    bool aborted = false; // an event handler stopped the operation silently: nothing to report

    bool isError() const { return code != DbErrorCode::None || !message.isEmpty(); }
    void clear() { *this = DbError(); }
};
