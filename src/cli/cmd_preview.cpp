// quorvan-cli preview and blocks: the ticket preview, and the head and foot
// rasters stored in the printer, as PNG files.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "layout/blocks.h"
#include "layout/preview.h"
#include "render/png.h"
#include "ticket/image_body.h"

namespace qv::cli {

namespace {

constexpr std::string_view kPreviewUsage =
    "Usage: quorvan-cli preview [--config FILE] [--now YYYY-MM-DDTHH:MM] -o FILE.png\n"
    "Renders the preview of one ticket, as the window shows it, to a colour PNG\n"
    "one pixel per printer dot: head, number and foot stacked, for the model and\n"
    "print kind of the settings. The preview's message (a logo that cannot be\n"
    "read and is left out, Model Sira's byte count, a part too tall to store)\n"
    "goes to standard error.\n"
    "  --config FILE    settings file (default: the program's settings file)\n"
    "  --now TIME       local time shown on the ticket (default: now)\n"
    "  -o, --output F   the PNG file to write\n"
    "The PNG replaces the file in one step (through a temporary file beside it):\n"
    "a failed write leaves no partial file.\n"
    "Exit status: 0 written, 1 the file cannot be written, 2 usage error or a\n"
    "settings file that cannot be read.\n";

constexpr std::string_view kBlocksUsage =
    "Usage: quorvan-cli blocks [--config FILE] [--now YYYY-MM-DDTHH:MM] -o PREFIX\n"
    "Renders the head (above the number) and the foot (below it) exactly as an\n"
    "upload stores them in the printer, as black-and-white PNG files one pixel\n"
    "per dot: PREFIX-head.png and PREFIX-foot.png. Model Tuvo's rasters are\n"
    "those of its template (no date line: the printer prints its own). A part\n"
    "that is not stored (empty, or printer text, or Model Sira) gets no file,\n"
    "and an old file of that name is removed. Prints one line per part:\n"
    "\"head 576x214 PREFIX-head.png\" or \"head empty\".\n"
    "  --config FILE    settings file (default: the program's settings file)\n"
    "  --now TIME       local time of the upload (default: now)\n"
    "  -o, --output P   prefix of the two file names\n"
    "Each PNG replaces its file in one step (through a temporary file beside it):\n"
    "a failed write leaves no partial file, and a part is listed only once\n"
    "written.\n"
    "Exit status: 0 done, 1 the rasters cannot be built (the upload's message on\n"
    "standard error) or a file cannot be written, 2 usage error or a settings\n"
    "file that cannot be read.\n";

// The common options; false after a usage error (already reported).
struct Common {
  // Loaded through loadSettings, with withDesignLogo applied using the path it was read from.
  Config c;
  LocalTime now;
  // For preview this is the PNG file name; for blocks it is the prefix that "-head.png" and
  // "-foot.png" are appended to.
  std::string out;
};

// Every option is read before a.bad() is checked, so all usage errors are reported together. The
// settings are loaded only after the options pass, and a failed load also gives nullopt, so
// callers map every nullopt to status 2.
std::optional<Common> parse(Args& a) {
  const std::optional<std::string> configFile = a.value("config");
  const std::optional<LocalTime> now = nowArg(a);
  const std::optional<std::string> shortOut = a.value("-o");
  const std::optional<std::string> longOut = a.value("output");
  if (shortOut && longOut) a.error("give -o or --output, not both");
  // With neither option given, out stays empty and the next line reports it; an empty string from
  // either option is refused the same way.
  const std::optional<std::string> out = shortOut ? shortOut : longOut;
  if (!out || out->empty()) a.error("-o needs a file name");
  // A failed --now also stops here, since nowArg gives no time to build with.
  if (a.bad() || !now) return std::nullopt;
  std::string path;
  std::optional<Config> c = loadSettings(a, configFile, &path);
  if (!c) return std::nullopt;
  return Common{withDesignLogo(std::move(*c), path), *now, *out};
}

}  // namespace

int cmdPreview(Args& a) {
  if (a.help()) {
    usage(kPreviewUsage);
    return kOk;
  }
  const std::optional<Common> opt = parse(a);
  if (!opt) return kUsage;
  // The preview is always drawn; its message is information only and never changes the exit
  // status.
  const Preview p = renderPreview(opt->c, opt->now);
  if (!p.message.empty()) std::fprintf(stderr, "%s\n", p.message.c_str());
  return writeOutput(a, opt->out, ticketPng(p.ticket)) ? kOk : kFailed;
}

int cmdBlocks(Args& a) {
  if (a.help()) {
    usage(kBlocksUsage);
    return kOk;
  }
  const std::optional<Common> opt = parse(a);
  if (!opt) return kUsage;
  Result<Blocks> b = storedBlocks(opt->c, opt->now);
  // A build error is wrapped as a Status so it shares one reporting path with a height check
  // failure; checkBlockHeights runs only on blocks that were built.
  Status ok = b ? checkBlockHeights(*b) : Status(std::unexpected(b.error()));
  if (!ok) {
    std::fprintf(stderr, "Lỗi: %s\n", ok.error().msg.c_str());
    return kFailed;
  }
  // Head first, then foot; with prefix "t" the files are "t-head.png" and "t-foot.png".
  for (auto [name, m] : {std::pair{"head", &b->head}, {"foot", &b->foot}}) {
    const std::string file = opt->out + "-" + name + ".png";
    // A height of 0 means the part is not stored. Its old file is removed so no stale raster is
    // left, and the result of remove is ignored, as the file may not exist.
    if (m->H == 0) {
      std::remove(file.c_str());
      std::printf("%s empty\n", name);
      continue;
    }
    // The first failed write stops the loop, so a foot failure leaves the head file written and
    // already listed.
    if (!writeOutput(a, file, monoPng(*m))) return kFailed;
    std::printf("%s %dx%d %s\n", name, m->W, m->H, file.c_str());
  }
  return kOk;
}

}  // namespace qv::cli
