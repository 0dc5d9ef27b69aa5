#pragma once
// A persistent field object: one column of a table's current record, with the display
// attributes of its layout. It reads and writes the record the table is on (or the record
// being edited or inserted); writing needs the table in edit or insert state.
#include "tabledef.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

class Table;

class Field {
public:
    Field(Table *table, int index, const FieldDef &def, const QString &componentName);

    Table *DataSet() const { return m_table; }
    int Index() const { return m_index; }
    const QString &FieldName() const { return m_def.name; }
    const QString &Name() const { return m_name; }   // "ReklamasjonTableaktiv"
    FieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.size; }
    const FieldDef &Def() const { return m_def; }
    bool Calculated() const { return m_def.calculated; }
    bool Required() const { return m_def.required; }
    const QString &DefaultExpression() const { return m_def.defaultExpression; }
    bool IsText() const { return m_def.type == FieldType::String || m_def.type == FieldType::Memo; }
    bool IsNumeric() const;

    QString DisplayLabel() const { return m_def.displayLabel.isEmpty() ? m_def.name : m_def.displayLabel; }
    void SetDisplayLabel(const QString &label) { m_def.displayLabel = label; }
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { m_def.displayWidth = width; }
    bool Visible() const { return m_def.visible; }
    void SetVisible(bool visible) { m_def.visible = visible; }
    const QString &DisplayFormat() const { return m_def.displayFormat; }
    void SetDisplayFormat(const QString &format) { m_def.displayFormat = format; }
    const QString &EditMask() const { return m_def.editMask; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // The value in the field's own type: QString, int, double, bool, QDateTime, QDate,
    // QTime or QByteArray; an invalid QVariant when the field is empty.
    QVariant Value() const;
    bool IsNull() const { return Value().isNull(); }
    QVariant OldValue() const; // as read from the database, before this edit

    QString AsString() const;  // booleans give their texts ("Ja"/"Nei"), dates dd.mm.yyyy
    qint64 AsInteger() const;  // an empty field reads 0
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;

    // Text for grids and printouts: the display format and boolean texts applied.
    QString DisplayText() const;
    // Text for editing: like AsString.
    QString Text() const { return AsString(); }
    // The same texts for a value of this field taken from another row (a grid's rows).
    QString TextOf(const QVariant &value) const;
    QString DisplayTextOf(const QVariant &value) const;

    // Setters need the table in edit or insert state (calculated fields: while the table
    // computes them). They convert to the field's type and return false, with the table's
    // last error set, when the value does not fit.
    bool SetValue(const QVariant &value);
    bool Clear() { return SetValue(QVariant()); }
    bool SetAsString(const QString &text);
    bool SetAsInteger(qint64 value) { return SetValue(QVariant(qlonglong(value))); }
    bool SetAsFloat(double value) { return SetValue(QVariant(value)); }
    bool SetAsBoolean(bool value) { return SetValue(QVariant(value)); }
    bool SetAsDateTime(const QDateTime &value) { return SetValue(QVariant(value)); }
    bool SetText(const QString &text) { return SetAsString(text); }

    // The value converted to this field's type; false when it cannot be (text that is no
    // number, a number out of the type's range). Texts lose their NUL characters; a text
    // longer than the size (in characters) keeps its first whole characters, and cutFrom,
    // when given, gets the length it had.
    bool Convert(const QVariant &in, QVariant &out, QString *why = nullptr, qsizetype *cutFrom = nullptr) const;

    // Run after the field's value changed through a setter.
    std::function<void(Field &)> OnChange;

private:
    QString trueText() const;
    QString falseText() const;

    Table *m_table;
    int m_index;
    FieldDef m_def;
    QString m_name;
    bool m_readOnly = false;
};
