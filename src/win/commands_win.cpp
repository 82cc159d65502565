// The window's commands: buttons act at once; edits re-arrange the form
// where needed and restart the preview's debounce timer.
#include "win/controls.h"
#include "win/form.h"
#include "win/handlers.h"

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
    // The print jobs are not wired yet: their buttons must not start the
    // debounce like an edit would.
    case idEncodingTest:
    case idTestTicket:
    case idUpload:
    case idQueueOff:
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

}  // namespace qv
