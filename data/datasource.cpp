/*
 * Ties a table to its listeners by registering with it, and passes on edit requests according to
 * the table's state. Attaching another table or enabling the source announces layout, state and
 * data in that order, so listeners refresh everything.
 */
#include "datasource.h"
#include "table.h"

DataSource::DataSource(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<Field *>();
}

DataSource::DataSource(Table *table, QObject *parent) : QObject(parent)
{
    qRegisterMetaType<Field *>();
    SetDataSet(table);
}

DataSource::~DataSource()
{
    // The QPointer turns null if the table is destroyed first, so this never reaches a dead table.
    if (m_table)
        m_table->removeDataSource(this);
}

void DataSource::SetDataSet(Table *table)
{
    if (m_table == table)
        return;
    if (m_table)
        m_table->removeDataSource(this);
    m_table = table;
    if (m_table)
        m_table->addDataSource(this);
    emit LayoutChange();
    emit StateChange();
    emit DataChange(nullptr);
}

void DataSource::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
        emit LayoutChange();
        emit StateChange();
        emit DataChange(nullptr);
    }
}

TableState DataSource::State() const
{
    return m_table ? m_table->State() : TableState::Inactive;
}

bool DataSource::Edit()
{
    if (!m_table)
        return false;
    switch (m_table->State()) {
    case TableState::Edit:
    case TableState::Insert:
        return true;
    case TableState::Browse:
        // A refusal from the table's own Edit is returned as false.
        return m_autoEdit && m_table->Edit();
    default:
        return false;
    }
}
