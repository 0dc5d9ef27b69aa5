#pragma once
// The suite's common dialogs: the message window in its four modes, the search window built
// on it, the delete confirmation, the yes/no question with a default answer, the progress
// window and the input window. Texts handed in are cut to 255 characters.
#include <QString>

class QWidget;

// Modes of ShowMessageWindow.
constexpr int MsgQuestion = 0;    // "Ja" / "Nei"
constexpr int MsgInformation = 1; // "Ok"
constexpr int MsgInput = 2;       // "Ja" / "Nei" and an edit field holding line 3 as the default answer
constexpr int MsgError = 3;       // "Ok", and the message goes to the log

// Shows the message window modally. True when it closed with "Ja" or "Ok"; false for "Nei",
// Esc and the close box. In input mode the typed text is left in LastInputText whatever the
// answer.
bool ShowMessageWindow(const QString &heading, const QString &line2, const QString &line3, int mode);

// The answer typed in the last input-mode message window (at most 255 characters).
extern QString LastInputText;

// The search window ("Søk etter...."). With continueSearch true it shows nothing, clears
// "Søk fra start" and returns true, so that the caller searches on with the kept criteria.
// Otherwise true when closed with "Søk". The caller then reads (and may set) the search text
// and the two check boxes: MsgForm->LetStr, MsgForm->Hurtig, MsgForm->FraStart (tmsgform.h).
bool SearchDialog(bool continueSearch);

// The delete confirmation "Slett": true for "O&k"; "&Avbryt" and Esc give false.
bool AskYesNo(const QString &question);

// The yes/no question "?": "&Ja" gives true, "&Nei" and Esc false, the close box the default.
bool AskJaNei(const QString &question, bool defaultAnswer);

// The progress window of one long operation. ShowProgress opens it (bar at 0, the caption
// as window title) without waiting; SetProgressText shows a step at once, without a turn of
// the event loop; CloseProgress releases it. Callers move the bar with SetProgressPosition
// (0 to 100), or through VisProsessForm->Shape (tvisprosessform.h).
void ShowProgress(const QString &caption);
void SetProgressText(const QString &text);
void SetProgressPosition(int position);
void CloseProgress();

// True when the user pressed Esc (without Shift, Ctrl or Alt) in the progress window since
// the last ShowProgress. The operation then ends silently, without a message. The call first
// delivers pending events to the progress window, so a long operation that asks between its
// steps sees the key; input meant for other windows meanwhile is dropped, not replayed later.
// The window also signals TVisProsessForm::aborted() when the key comes.
bool ProgressAborted();

// The input window "Input:" with a prompt and a default text: true for "O&k", with the
// typed text in `text`; false for "&Avbryt" and Esc, `text` unchanged. Uses the start-up
// instance InputForm when there is one (tinputform.h).
bool ShowInputWindow(const QString &prompt, QString &text);
