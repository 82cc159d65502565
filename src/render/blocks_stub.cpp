// Placeholder until the ticket blocks and the preview exist: empty results.
#include "render/render.h"

namespace qv {

Result<Blocks> renderBlocks(const Config& c, const LocalTime&) {
  int w = static_cast<int>(c.Paper);
  return Blocks{Mono{w, 0, {}}, Mono{w, 0, {}}};
}
Preview renderPreview(const Config& c, const LocalTime&) { return {Ticket{static_cast<int>(c.Paper), 0, {}}, ""}; }

}  // namespace qv
