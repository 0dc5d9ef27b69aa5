#pragma once
// The deadline ("Frist") of each complaint, kept in the program's own table "rk_frist" by the
// complaint's id: set on a new complaint from the setting Reklamasjon_FristDager counted from
// its date, changed in the record window, shown and filtered in the list, and the reminder of
// the complaints a case handler must close soon.
#include <QDate>
#include <QList>
#include <QString>

class SqlDialect;

class DbEngine;

// One open complaint the reminder lists.
struct DeadlineReminder {
    int complaint = 0;
    QDate reported;         // varseldato
    QDate deadline;
    QString customer;
    int status = 0;
};

class ComplaintDeadline {
public:
    // The deadline a new complaint reported on this date gets.
    static QDate DefaultFor(const QDate &reported);
    // Why a deadline cannot be given to a complaint of that date; empty when it can.
    static QString Refusal(const QDate &deadline, const QDate &reported);

    // Stores the new deadline (an empty date takes it away) with its history row, in one unit
    // of work; refused with why set when it lies before the complaint's date.
    static bool Set(DbEngine &db, int complaint, const QDate &deadline, const QDate &reported, const QString &user,
                    QString *why);
    // Inside the caller's unit of work: the row of a new complaint, and the removal with a delete.
    static bool Write(DbEngine &db, int complaint, const QDate &deadline);
    static bool Remove(DbEngine &db, int complaint);
    static bool Read(DbEngine &db, int complaint, QDate &deadline);

    // The list's filter text for open complaints past their deadline on this day.
    static QString OverdueFilter(const QDate &today);
    // The complaint is open and its deadline has passed on this day.
    static bool Overdue(int status, const QDate &deadline, const QDate &today);

    // Open complaints of this case handler past their deadline or within two days of it,
    // earliest deadline first.
    static constexpr int ReminderDays = 2;
    static bool Reminders(DbEngine &db, const QString &caseHandler, const QDate &today, QList<DeadlineReminder> &out);
    // Its statement; parameters: case handler, status limit, last deadline day.
    static QString ReminderStatement(const SqlDialect &d);
};
