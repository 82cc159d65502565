#pragma once
// Keyboard focus in the main window. It is not a dialog, so what the
// dialog manager keeps for a dialog is kept here: the focus survives the
// window being deactivated, and a job's disabled buttons never hold it.
#include <windows.h>

#include "win/app.h"

namespace qv {

// Whether h is an owner-drawn push button ("BUTTON" with BS_OWNERDRAW).
bool isOwnerDrawnButton(HWND h);

// Before a job disables the action buttons (idEncodingTest, idTestTicket,
// idUpload): a focused one hands the focus to the next control in Tab order
// that takes it and is not one of them; so does one saved at deactivation
// (focusSaved). Where the focus went and where it came from are kept for
// unparkFocus.
void parkFocus(App& app);

// After the job has enabled the buttons again: when the focus, or the saved
// focus, is still where parkFocus put it, it goes back to the button the
// job was started from (if that button can take it).
void unparkFocus(App& app);

// WM_ACTIVATE with its state (WA_INACTIVE, WA_ACTIVE, WA_CLICKACTIVE):
// deactivation saves the focused control; activation of a window that is
// not minimised gives it the focus again when it is still shown and
// enabled. True when the focus was given back (DefWindowProc would move it
// to the main window).
bool onActivate(App& app, WORD state, bool minimised);

// WM_UPDATEUISTATE: the focused owner-drawn button is drawn again, showing
// or hiding its focus mark with the keyboard cues.
void onUiStateChanged(App& app);

}  // namespace qv
