#pragma once
// The report window "Rapport valg": the deviation report of the complaint the record window
// shows, composed from the chosen sections into an editable text, printed on the line job,
// sent as text to each chosen recipient, or sent once with its PDF file attached (and, when
// its box is ticked, the complaint's own files beside it). Not modal;
// it stays above the program's other windows and exists for the whole run.
#include "deviationreport.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AttachmentCopies;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDataFiler;
class Trekldata;

class TRapportValgForm : public QWidget
{
    Q_OBJECT
public:
    // Reads the given record window and data module, or else the program's ones.
    explicit TRapportValgForm(QWidget *parent = nullptr, Trekldata *record = nullptr, TDataFiler *data = nullptr);
    ~TRapportValgForm() override;

    static constexpr int ClientWidth = 626;
    static constexpr int ClientHeight = 554;

    QFrame *Panel2 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *DBText1 = nullptr;
    QLabel *Label1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QCheckBox *CheckBox5 = nullptr;
    QCheckBox *VedleggBox = nullptr; // "Send avvik" attaches the complaint's files too
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QFrame *Panel3 = nullptr;
    QLabel *Label3 = nullptr;
    QCheckBox *CheckBox6 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QCheckBox *CheckBox7 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QCheckBox *CheckBox8 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QCheckBox *CheckBox9 = nullptr;
    QLineEdit *eAndre = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QFrame *Panel1 = nullptr;
    QPlainTextEdit *RapportMemo = nullptr;

    // The values of the report as the record window holds them now (positions the company
    // and employee tables on the complaint's customer, supplier and case handler).
    DeviationReportValues ReadValues(bool customer, bool supplier);
    // The PDF file "Send avvik" writes and attaches.
    QString PdfPath() const;
    // The private folder the complaint's files are copied to for sending (empty until then).
    QString CopyFolder() const;

public slots:
    void FormShow();
    void CheckBox1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void Send(const QString &address);

protected:
    void showEvent(QShowEvent *event) override;

private:
    Trekldata *record() const;
    TDataFiler *data() const;
    QString complaintField(const char *name) const;
    QString complaintNumber() const;
    void updateNumber();
    void updateSendButtons();
    // The complaint's files as the report lists them: name and size.
    QStringList attachmentLines() const;
    // The complaint's files written to private copies for sending; false (the user told)
    // when one cannot be read or written.
    bool attachmentCopies(QStringList &paths);

    QPointer<Trekldata> m_record;
    QPointer<TDataFiler> m_data;
    bool m_shownBefore = false;
    QString m_caseHandlerMail;
    std::unique_ptr<AttachmentCopies> m_copies;
};

// The program's one report window, once created.
extern TRapportValgForm *RapportValgForm;

// Shows the report window, not modally, above the record window. False when there is none.
bool ShowRapportValgForm();
