// Placeholder until the renderer exists: empty results.
#include "render/render.h"

namespace qv {

// Every path fails with "file logo không hợp lệ", so no logo is ever read.
Result<rgba> loadLogo(const std::string&) { return fail("file logo không hợp lệ"); }
// Always W × 0 with no pixels and no logo rectangles, as for an empty item list.
Rendered renderItems(int W, const std::vector<item>&, const rgba*, int, int) { return {Ticket{W, 0, {}}, {}}; }
Result<Blocks> renderBlocks(const Config& c, const LocalTime&) {
  // Both blocks take the paper width from c.Paper, with height 0 and no pixels.
  int w = static_cast<int>(c.Paper);
  return Blocks{Mono{w, 0, {}}, Mono{w, 0, {}}};
}
Preview renderPreview(const Config& c, const LocalTime&) { return {Ticket{static_cast<int>(c.Paper), 0, {}}, ""}; }

}  // namespace qv
