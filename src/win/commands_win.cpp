// The window's commands: buttons act at once; edits re-arrange the form
// where needed and restart the preview's debounce timer.
#include "win/controls.h"
#include "win/form.h"
#include "win/handlers.h"
#include "win/jobs.h"

namespace qv {

namespace {

bool isEditNotification(int code) {
  return code == BN_CLICKED || code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == EN_CHANGE;
}

}  // namespace

void onCommand(App& app, int id, int code) {
  switch (id) {
    case idRefresh:
      loadPrinterList(app);
      return;
    case idLogoBrowse:
      browseLogo(app);
      return;
    case idLogoClear:
      clearLogo(app);
      return;
    case idEncodingTest:
      run(app, Job::KindTest);
      return;
    case idTestTicket:
      run(app, Job::Test);
      return;
    case idUpload:
      run(app, Job::Upload);
      return;
    case idQueueOff:
      queueOffCommand(app);
      return;
    default:
      break;
  }
  if (app.loading || !isEditNotification(code)) return;
  if (id == idConn) {
    showConn(app);
  } else if (id == idModel) {
    readUI(app);
    layoutModel(app);
  } else if (id == idMode) {
    showMode(app);
  }
  SetTimer(app.hwndMain, kTimerDebounce, 300, nullptr);
}

void onClose(App& app) {
  readUI(app);
  saveSettings(app);
  DestroyWindow(app.hwndMain);
}

// Shutting down or signing out is how the program usually ends: it stays
// open for the daily re-upload.
void onEndSession(App& app, bool ending) {
  if (!ending) return;
  readUI(app);
  saveSettings(app);
}

}  // namespace qv
