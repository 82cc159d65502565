/*
 * Moves slips and the printer's state to disk, and handles start-up. startUp checks that both
 * folders can be written, takes the state file's lock and only then reads the state under it.
 * Saver either posts a slip to the spool, to be handed back by owner in collect, or writes it at
 * once with write, logging each one. Between startRecord and takeRecord, write keeps the paths it
 * wrote and the last failure. saveState writes only when the printer reports a change, and a
 * failed save sets stateLost_.
 */
#include "saving.h"

#include <utility>

#include "console.h"
#include "base/fileio.h"
#include "state.h"

namespace qv::printer {

namespace {

// What the log says of a slip.
std::string slipLine(const PackedSlip& s) {
  // The number part is left out when the slip's number is empty.
  return "cut by " + s.source + (s.number.empty() ? "" : ", number " + s.number) + ", " + std::to_string(s.W) + "x" +
         std::to_string(s.H) + " dots";
}

}  // namespace

std::optional<Started> startUp(const std::string& out, const std::string& statePath) {
  if (auto ok = canWriteIn(out); !ok) {
    warnLine("quorvan-printer: cannot write slips in the folder " + out + ": " + ok.error().msg);
    return std::nullopt;
  }
  const std::string stateFolder = folderOf(statePath);
  if (auto ok = canWriteIn(stateFolder); !ok) {
    warnLine("quorvan-printer: cannot write the state file in the folder " + stateFolder + ": " + ok.error().msg);
    return std::nullopt;
  }
  // Taken before the state is read: a damaged file is moved aside only by
  // the printer that owns it.
  auto lock = lockState(statePath);
  if (!lock) {
    warnLine("quorvan-printer: " + lock.error().msg);
    return std::nullopt;
  }
  auto loaded = loadState(statePath);
  if (!loaded) {
    warnLine("quorvan-printer: " + loaded.error().msg);
    return std::nullopt;
  }
  (loaded->warning ? warnLine : logLine)(loaded->log);
  return Started{std::move(*lock), std::move(loaded->stored)};
}

// spool_ is built from w_, so it depends on w_ being declared first.
Saver::Saver(const std::string& out, std::string statePath) : w_(out), spool_(w_), statePath_(std::move(statePath)) {}

void Saver::post(int owner, Slip&& s) {
  PackedSlip packed = pack(std::move(s));
  std::string what = slipLine(packed);
  spool_.post(owner, std::move(packed), std::move(what));
}

Status Saver::write(Slip&& s) {
  const PackedSlip packed = pack(std::move(s));
  auto path = w_.write(packed);
  if (!path) {
    warnLine("quorvan-printer: " + path.error().msg);
    // Set even when not recording; startRecord clears it.
    record_.lost = path.error().msg;
    return std::unexpected(path.error());
  }
  // Paths are kept only between startRecord and takeRecord.
  if (recording_) record_.written.push_back(*path);
  logLine("slip " + *path + ": " + slipLine(packed));
  return {};
}

std::vector<int> Saver::collect() {
  std::vector<int> owners;
  for (Spool::Written& w : spool_.takeWritten()) {
    owners.push_back(w.owner);
    if (w.path)
      logLine("slip " + *w.path + ": " + w.what);
    else
      warnLine("quorvan-printer: " + w.path.error().msg);
  }
  return owners;
}

void Saver::saveState(Printer& p) {
  // Saves only when takeStoredChanged reports a change; nothing here resets stateLost_ once it is
  // set.
  if (p.takeStoredChanged() && !files::saveText(storedJson(p.stored()), statePath_)) {
    warnLine("quorvan-printer: cannot save the state to " + statePath_ + "; stopping so that nothing is lost");
    stateLost_ = true;
  }
}

void Saver::startRecord() {
  record_ = {};
  recording_ = true;
}

Saver::Record Saver::takeRecord() {
  recording_ = false;
  // Returns the record and leaves an empty one in its place.
  return std::exchange(record_, {});
}

}  // namespace qv::printer
