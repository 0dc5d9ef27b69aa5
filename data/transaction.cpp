/*
 * Each unit reaches the engine's commit or rollback at most once, guarded by m_open.
 */
#include "transaction.h"

#include "dbengine.h"

Transaction::Transaction(DbEngine &engine) : m_engine(engine), m_open(engine.begin()) {}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit()
{
    if (!m_open)
        return false;
    // Cleared before the engine answers, so a failed commit is not followed by a rollback here.
    m_open = false;
    return m_engine.commit();
}

void Transaction::rollback()
{
    if (m_open)
        m_engine.rollback();
    m_open = false;
}
