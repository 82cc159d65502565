/*
 * Dispatches the window's timers: the debounce timer reads the form and refreshes, and the tick
 * timer runs dailyTick.
 */
#include "win/form.h"
#include "win/handlers.h"
#include "win/jobs.h"

namespace qv {

void onTimer(App& app, UINT_PTR timer) {
  if (timer == kTimerDebounce) {
    // Windows timers repeat, so killing this one first makes each debounce fire only once.
    KillTimer(app.hwndMain, kTimerDebounce);
    readUI(app);
    refresh(app);
  } else if (timer == kTimerTick) {
    dailyTick(app);
  }
}

}  // namespace qv
