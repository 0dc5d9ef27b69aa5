/*
 * Puts a wait cursor on Qt's override stack at most once per object; m_set records whether this
 * object did, so nested objects never remove another's entry.
 */
#include "waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

WaitCursor::WaitCursor()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const QCursor *c = QGuiApplication::overrideCursor();
    m_set = !(c && c->shape() == Qt::WaitCursor);
    if (m_set)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
    m_set = false;
}
