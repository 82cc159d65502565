// quorvan-cli printers: the print queues a settings file can name.
#include <cstdio>

#include "cli/commands.h"
#include "link/spool.h"

namespace qv::cli {

namespace {

constexpr std::string_view kUsageText =
    "Usage: quorvan-cli printers\n"
    "Lists the print queues of this machine (Windows printers; CUPS queues\n"
    "elsewhere), one name a line, as the window's printer box shows them. A\n"
    "name goes into the settings as \"printer\", with \"connType\" other than\n"
    "\"tcp\", for send to reach that printer as raw print jobs.\n"
    "Exit status: 0 listed (none is not an error), 2 usage error.\n";

}  // namespace

// Arguments are checked only for errors; the queue list does not depend on any option.
int cmdPrinters(Args& a) {
  if (a.help()) {
    usage(kUsageText);
    return kOk;
  }
  if (a.bad()) return kUsage;
  const auto names = listPrinters();
  for (const std::string& n : names) std::printf("%s\n", n.c_str());
  // An empty list still exits 0; the note goes to standard error so standard output holds only
  // queue names.
  if (names.empty()) std::fprintf(stderr, "không tìm thấy hàng đợi máy in nào\n");
  return kOk;
}

}  // namespace qv::cli
