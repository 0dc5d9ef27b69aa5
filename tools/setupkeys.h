#pragma once
// The keys of the setup dialog: which control of which tab holds which key of the settings
// file, in which form, and the conversions between a control's text and the stored value.
#include <QList>
#include <QString>
#include <QStringList>

enum class SetupKind {
    Text,          // line edit, the text as typed
    Password,      // the same, shown as asterisks
    Time,          // line edit with the time mask, two digits, colon, two digits
    Spin,          // spin box, an integer
    IntCheck,      // check box stored 1 or 0, checked for exactly 1
    BoolCheck,     // check box through the boolean reader and writer
    JaCheck,       // check box stored "Ja" or "Nei", checked only for "Ja"
    JaUnlessNei,   // the same, checked unless "Nei" (also when absent)
    WholeNumber,   // line edit holding an integer, `fallback` stored when it is not one
    Combo,         // editable combo box, the text as typed
};

struct SetupKey
{
    QString tab;
    QString key;
    QString control;
    QString label;
    SetupKind kind = SetupKind::Text;
    int fallback = 0;          // WholeNumber
    int minimum = 0, maximum = 0; // Spin
    QStringList items;         // Combo
};

// The tabs in order, with their captions.
QStringList SetupTabs();

// Every key the dialog reads and writes one to one, in the order of the tabs. The printer
// boxes, the folders, the radio group, the grid, the intranet file, the standard database and
// the text files have rules of their own (see the dialog).
const QList<SetupKey> &SetupKeys();

// The rows of the database tab: caption, name in the keys, controls (alias, open, exclusive,
// read-only; the read-only control is empty where the row has none).
struct DatabaseRow
{
    QString caption, name, alias, open, exclusive, readOnly;
};
const QList<DatabaseRow> &DatabaseRows();

// The folder rows of the folder tab: caption, field, folder name, chooser button.
struct FolderRow
{
    QString caption, field, folder, button;
};
const QList<FolderRow> &FolderRows();

// A whole number typed in a field, `fallback` when the text is not one.
int WholeNumberOr(const QString &text, int fallback);

// "Bortetillegg": "JA" stands for "Prosent", anything else for "Kroner".
bool BorteIsProsent(const QString &stored);
QString BorteValue(bool prosent);

// The intranet page field: the "intranett" folder followed by the file name, and its parts.
QString IntranetField(const QString &folder, const QString &file);
void SplitIntranetField(const QString &field, QString &folder, QString &file);

// The caption of the dialog.
QString SetupCaption();

// The number of rows of the product-file grid that are stored.
constexpr int StoredGridRows = 25;
