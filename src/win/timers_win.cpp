#include "win/form.h"
#include "win/handlers.h"

namespace qv {

void onTimer(App& app, UINT_PTR timer) {
  if (timer == kTimerDebounce) {
    KillTimer(app.hwndMain, kTimerDebounce);
    readUI(app);
    refresh(app);
  } else if (timer == kTimerTick) {
    // A running job owns the moment: the form is left alone until it ends.
    if (app.busy) return;
    readUI(app);
    refresh(app);  // keeps the preview's date and time current
  }
}

}  // namespace qv
