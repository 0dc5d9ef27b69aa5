#pragma once
// The record window "Avvik": the complaint that is current in the list, on the shared cursor of
// ReklamasjonTable, with its customer, supplier and case handler picked from the company and
// employee tables. It follows the list and the list follows it. The window exists for the whole
// run and is shown and hidden by the user.
#include "tdatafiler.h"
#include "tsporingpanel.h"
#include "ui_trekldata.h"

#include "tavvikanalyse.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class Trekldata : public QWidget, public Ui::Trekldata {
    Q_OBJECT
public:
    // Binds every control to the data module's tables: those of the given one, or else of the
    // program's one DataFiler, as soon as there is one (at the latest when first shown).
    explicit Trekldata(QWidget *parent = nullptr, TDataFiler *data = nullptr);
    ~Trekldata() override;

    // The client area; the window cannot be resized. The deadline, files and history stand
    // in a panel of their own at the right of the complaint's fields.
    static constexpr int FieldsWidth = 787;
    static constexpr int ClientWidth = FieldsWidth + TSporingPanel::PanelWidth;
    static constexpr int ClientHeight = 697;
    // Name of the stored placement in the user's settings file.
    static QString PlacementName() { return QStringLiteral("ReklData"); }

    // The windows opened from here that other parts of the program provide: the deviation
    // report, the company register and the calculator. Each shows its window, not modally.
    // A button whose window is not set stays disabled.
    void SetReportWindow(std::function<void()> show);
    void SetCompanyRegister(std::function<void()> show);
    void SetCalculator(std::function<void()> show);

    // Classification, cost of non-quality and the similar-case line of the complaint.
    TAvvikAnalyse *Analyse = nullptr;

    // Moves the lookup's list table to the record the complaint names, as a click on the
    // lookup does: focus, open the list, close it without a pick (which runs the close-up
    // rule while the complaint is edited). The report window reads the company and the case
    // handler this way.
    void PositionLookup(DBLookupComboBox *lookup);

public slots:
    void FormShow();
    void FormClose();
    void eNrChange();
    void StatusBoxChange(int index);
    void cbKundeCloseUp();
    void cbLeverandorCloseUp();
    void cbSaksbehandlerCloseUp();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void KalkisKnappClick();

public:
    // Deadline, files and history of the current complaint.
    TSporingPanel *SporingPanel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // Files dropped anywhere on the window are added to the complaint.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void bindData();
    // The controls are bound to a data module that still exists.
    bool bound() const { return m_bound && m_data; }
    bool complaintEditing() const;
    // The close-up rule: copies a field of the list table's current record into the complaint.
    void copyFromLookup(QWidget *lookup, Table &list, const QString &listKey, const QString &complaintKey,
                        const QString &listField, const QString &complaintField);
    void openRegisterOn(DBLookupComboBox *lookup);
    void updateButtons();

    QPointer<TDataFiler> m_data;
    bool m_bound = false;
    std::function<void()> m_showReport;
    std::function<void()> m_showCompanyRegister;
    std::function<void()> m_showCalculator;
    bool m_shownBefore = false;
};

// The program's one record window, once created.
extern Trekldata *rekldata;

// Shows the record window, not modally, on the complaint current in the list (the list's
// double-click, and its navigator's insert before the insert runs). False when the program has
// no record window.
bool ShowRekldata();
