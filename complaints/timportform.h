#pragma once
// Import of complaints from a spreadsheet's CSV file: the file's first rows with a field chosen
// for each column (the last mapping remembered by column title), the check of every row with
// the rows it refuses and why, and the import of the accepted rows as one unit: all of them or,
// on any failure or when the user stops, none.
#include "complaintimport.h"

#include <QWidget>
#include <functional>
#include <memory>

class DbEngine;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TImportForm : public QWidget {
    Q_OBJECT
public:
    // database gives the complaints' connection (null: none open); imported runs after rows
    // were stored, so that the list can read them.
    explicit TImportForm(std::function<DbEngine *()> database, std::function<void()> imported = {},
                         QWidget *parent = nullptr);
    ~TImportForm() override;

    // Settings key of the remembered mapping.
    static QString MappingKey() { return QStringLiteral("Import_Kolonner"); }

    QPushButton *VelgFilKnapp = nullptr;
    QLabel *lFil = nullptr;
    QLabel *lFormat = nullptr;
    QTableWidget *Forhandsvisning = nullptr;   // row 0: the field of each column; then the first rows
    QPushButton *KontrollerKnapp = nullptr;
    QLabel *lResultat = nullptr;
    QTableWidget *Avviste = nullptr;           // refused rows: line and reason
    QPushButton *ImporterKnapp = nullptr;
    QPushButton *LukkKnapp = nullptr;

    // Opens a file without the file dialog (the dialog's choice ends here too).
    bool OpenFile(const QString &path);
    QComboBox *MappingBox(int column) const;

public slots:
    void VelgFilKnappClick();
    void KontrollerKnappClick();
    void ImporterKnappClick();

private:
    void mappingChanged();
    void setChecked(bool checked);

    std::function<DbEngine *()> m_database;
    std::function<void()> m_imported;
    std::unique_ptr<ComplaintImport> m_import;
    DbEngine *m_importOn = nullptr;
};
