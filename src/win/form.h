#pragma once
// The exchange between the form's controls and the live settings cfg, each
// control through the field its row of the control table gives it
// (ui/form_fields.h): bad input never raises a message.
#include <windows.h>

#include <initializer_list>
#include <string>

#include "settings/config.h"
#include "ui/form_rules.h"
#include "win/app.h"

namespace qv {

// Control accessors; an ID without a control reads as nothing selected,
// unticked or empty.
void cbSet(const App& app, int id, std::int64_t index);  // outside the list: no selection
int cbGet(const App& app, int id);                       // −1 when nothing is selected
std::string cbText(const App& app, int id);              // "" when nothing is selected
void chkSet(const App& app, int id, bool on);
bool chkGet(const App& app, int id);            // true only when ticked
std::string getText(HWND h);                    // up to the first NUL
void setText(HWND h, const std::string& text);  // NUL characters dropped

// Fills the whole form from cfg, each control of the table that edits a
// setting through its field (the print-queue box excepted: buildUI has
// filled it), then lays it out for the model. `loading` is set meanwhile so
// the controls' change notifications are ignored.
void writeUI(App& app);
// Reads the whole form into cfg, each control through its field, and the
// chosen print queue; writes nothing back into the form.
void readUI(App& app);

// Renders the preview of cfg (none while no model is chosen), shows the
// renderer's message under the preview (Model Sira: beside its text box)
// and has the preview area repainted, with the picture's shadow.
void refresh(App& app);

// The logo file dialog (chooseFile, design.h); a confirmed choice becomes
// the logo path (setLogo). Cancelling changes nothing.
void browseLogo(App& app);
// path becomes the logo path, then readUI and refresh.
void setLogo(App& app, const std::string& path);
// setLogo with an empty path.
void clearLogo(App& app);

// The strings' UTF-16 units, each followed by a 0 unit, and a final 0 unit:
// the form of an open-file dialog's filter.
std::wstring utf16z(std::initializer_list<std::string> parts);

}  // namespace qv
