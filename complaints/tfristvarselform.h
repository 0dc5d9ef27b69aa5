#pragma once
// The reminder after the login: the open complaints of the logged-in case handler whose
// deadline has passed or comes within two days, earliest first. A double-click opens the
// complaint in the record window. The user can switch the reminder off (a setting of the
// user's own file).
#include "complaintdeadline.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class QCheckBox;
class QLabel;
class QTreeWidget;
class TDataFiler;

class TFristVarselForm : public QDialog {
    Q_OBJECT
public:
    explicit TFristVarselForm(QWidget *parent = nullptr, TDataFiler *data = nullptr);

    // Reads the reminders of the user on the day; false when there are none to show (or the
    // database could not be read).
    bool Load(const QString &user, const QDate &today);
    const QList<DeadlineReminder> &Reminders() const { return m_reminders; }

    // The user's setting: true unless switched off.
    static bool WantedByUser();
    static void SetWantedByUser(bool wanted);

    // How the record window is shown on the complaint made current.
    std::function<void()> ShowRecord;

    QLabel *Overskrift = nullptr;
    QTreeWidget *FristListe = nullptr;
    QCheckBox *VisVedOppstart = nullptr;

public slots:
    void FristListeDblClick();
    void VisVedOppstartClick(bool checked);

private:
    QPointer<TDataFiler> m_data;
    QList<DeadlineReminder> m_reminders;
};

// After the login: shows the reminder when the user wants it and has complaints in it.
// Returns whether it was shown.
bool ShowFristVarsel(TFristVarselForm &form);
