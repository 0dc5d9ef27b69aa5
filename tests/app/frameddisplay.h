#pragma once
// A display of the test's own for windows that need a real window manager around them: an
// X server (Xvfb) on a free display with openbox framing its windows, and the X tools to look
// at what the window manager made of a window.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

// An X server of its own with a framing window manager on it, for as long as it lives.
class FramedDisplay
{
public:
    ~FramedDisplay()
    {
        for (QProcess *p : {&m_wm, &m_server}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // Empty when all is up, otherwise what failed.
    QString start()
    {
        for (const char *tool : {"Xvfb", "openbox", "xwininfo", "xprop"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return QStringLiteral("%1 is not installed").arg(tool);
        // The server picks a free display itself and names it on its standard output.
        m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!m_server.waitForStarted())
            return "Xvfb did not start";
        QByteArray number;
        // Read by waiting on the pipe, so that this works before any event loop exists.
        const bool named = QTest::qWaitFor([&] {
            m_server.waitForReadyRead(100);
            number += m_server.readAllStandardOutput();
            return number.contains('\n') || m_server.state() == QProcess::NotRunning;
        }, 20000);
        if (!named || !number.contains('\n'))
            return "Xvfb named no display";
        m_display = ':' + QString::fromLatin1(number.trimmed());

        m_wm.setProcessEnvironment(environment());
        m_wm.start("openbox", {});
        if (!m_wm.waitForStarted())
            return "openbox did not start";
        // The manager is running once it has announced itself on the root window.
        if (!QTest::qWaitFor([&] { return x({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); }, 20000))
            return "openbox did not take over the display";
        return {};
    }

    QString display() const { return m_display; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // Output of an X tool run on this display.
    QString x(const QStringList &command) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(command.first(), command.mid(1));
        tool.waitForFinished(10000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    }

    // Where the window's own area is on the screen, once the window manager has framed it;
    // null while it is not. The window is named by its title, or by its id as "0x..." text.
    QRect framedWindow(const QString &window) const
    {
        const QString info = x({"xwininfo", window.startsWith("0x") ? "-id" : "-name", window});
        if (!info.contains("IsViewable"))
            return {};
        const QString id = QRegularExpression("Window id: (0x[0-9a-f]+)").match(info).captured(1);
        // Framed: the window manager has put its frame size on the window.
        if (id.isEmpty() || !x({"xprop", "-id", id, "_NET_FRAME_EXTENTS"}).contains('='))
            return {};
        auto number = [&info](const char *label) {
            return QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(label)).match(info).captured(1).toInt();
        };
        return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")};
    }

    // The actions the window manager allows on the window (its _NET_WM_ALLOWED_ACTIONS),
    // as "MAXIMIZE_HORZ", "RESIZE" and so on.
    QStringList allowedActions(const QString &windowId) const
    {
        QStringList actions;
        const QString text = x({"xprop", "-id", windowId, "_NET_WM_ALLOWED_ACTIONS"});
        QRegularExpressionMatchIterator it = QRegularExpression("_NET_WM_ACTION_(\\w+)").globalMatch(text);
        while (it.hasNext())
            actions << it.next().captured(1);
        return actions;
    }

private:
    QProcess m_server;
    QProcess m_wm;
    QString m_display;
};

