#pragma once
// Sizing and placement rules of the message window, kept apart from the window so that
// they can be checked without one.
#include <QString>

struct MsgFormLayout
{
    int windowWidth = 202;
    int feilMsgLeft = 0;
    int msg1Left = 0;
    int msg2Left = 0;
    int okLeft = 0;
    int jaLeft = 0;
    int neiLeft = 0;
    int letStrWidth = 0;
    int letStrTop = 24;
    bool msg2Visible = true;
    bool jaNeiVisible = false;
    bool okVisible = false;
    bool letStrVisible = false;
};

// Width every message, input and search window starts from.
constexpr int MsgFormBaseWidth = 202;

// Layout of the message window for the given label widths (as the labels size themselves
// to their texts) and mode 0 question, 1 information, 2 input or 3 error. Other mode values
// show no button at all; the window then closes only with Esc or its close box.
MsgFormLayout ComputeMsgFormLayout(int feilMsgWidth, int msg1Width, int msg2Width, int mode,
                                   int buttonWidth = 64);

// Button positions for a window of the given width: "Ok" in the middle, "Ja" and "Nei"
// 15 pixels either side of it.
void PlaceMsgFormButtons(MsgFormLayout &layout, int buttonWidth = 64);

// Window caption for a mode; a mode without its own caption keeps the current one.
QString MsgFormCaption(int mode, const QString &current);
