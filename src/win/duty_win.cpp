/*
 * Writes the journal line for the job in app.jobNote, timed from note.started, and hands an
 * upload's outcome to the tray before the journal result is looked at.
 */
#include "win/duty.h"

#include <chrono>
#include <utility>

#include "journal/journal.h"
#include "win/form.h"
#include "win/paint.h"
#include "win/tray.h"

namespace qv {

void noteJobEnded(App& app, const std::string& error) {
  const JobNote& note = app.jobNote;
  const journal::Entry entry{
      app.now(), std::string(journal::jobName(note.job, note.daily)), note.printer,
      error.empty() ? std::string(journal::kOk) : journal::failed(error),
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - note.started)};
  const Status written = journal::write(settingsPathOf(app), entry);
  if (note.job == Job::Upload) trayUploadEnded(app, note.daily, error);
  if (written) {
    app.journalWarned = false;
    return;
  }
  // exchange returns the old flag, so only the first failure in a row adds to the status line.
  if (std::exchange(app.journalWarned, true)) return;
  setStatus(app, getText(app.lblStatus) + "  (" + written.error().msg + ")", app.statusColor);
}

}  // namespace qv
