// Placeholder until this command is implemented.
#include <cstdio>

#include "cli/commands.h"

namespace qv::cli {

int cmdSend(Args& a) {
  std::fprintf(stderr, "quorvan-cli %s: not available yet\n", a.command().c_str());
  return kUsage;
}

}  // namespace qv::cli
