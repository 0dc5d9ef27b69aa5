#include "msgformlayout.h"

void PlaceMsgFormButtons(MsgFormLayout &layout, int buttonWidth)
{
    const int half = layout.windowWidth / 2;
    layout.okLeft = half - buttonWidth / 2;
    layout.jaLeft = half - buttonWidth - 15;
    layout.neiLeft = half + 15;
}

MsgFormLayout ComputeMsgFormLayout(int feilMsgWidth, int msg1Width, int msg2Width, int mode,
                                   int buttonWidth)
{
    MsgFormLayout l;
    l.windowWidth = MsgFormBaseWidth;
    // Each label in turn may widen the window; a later label compares against the
    // width an earlier one left.
    for (int w : {feilMsgWidth, msg1Width, msg2Width}) {
        if (w > l.windowWidth - 20)
            l.windowWidth = w + 30;
    }
    // The default answer sits in the edit field, which needs more room than a label.
    if (mode == 2 && msg2Width > l.windowWidth - 60)
        l.windowWidth = msg2Width + 80;

    l.feilMsgLeft = (l.windowWidth - feilMsgWidth) / 2;
    l.msg1Left = (l.windowWidth - msg1Width) / 2;
    l.msg2Left = (l.windowWidth - msg2Width) / 2;

    l.msg2Visible = mode != 2;
    PlaceMsgFormButtons(l, buttonWidth);
    l.jaNeiVisible = mode == 0 || mode == 2;
    l.okVisible = mode == 1 || mode == 3;
    l.letStrVisible = mode == 2;
    l.letStrWidth = l.windowWidth - 21;
    l.letStrTop = mode == 2 ? 50 : 24;
    return l;
}

QString MsgFormCaption(int mode, const QString &current)
{
    switch (mode) {
    case 0:
    case 1:
    case 2:
        return QStringLiteral("Melding...");
    case 3:
        return QStringLiteral("Feilmelding...");
    default:
        return current;
    }
}
