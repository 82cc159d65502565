#pragma once
// What a window job leaves behind for a site that runs the window
// unattended: its line in the journal beside the settings file, and, for an
// upload, the state of the notification-area icon (tray.h).
#include <string>

#include "win/app.h"

namespace qv {

// The job of app.jobNote has ended (error empty on success, else the
// message shown after "Lỗi: "): its journal line is written, and an
// upload's outcome goes to the notification area. A journal that cannot be
// written fails nothing: the status line says so once (after the outcome it
// shows), and again only after a line could be written in between.
void noteJobEnded(App& app, const std::string& error);

}  // namespace qv
