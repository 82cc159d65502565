// Placeholder until the programmes exist.
#include "ticket/programmes.h"

namespace qv {

Result<Steps> buildUpload(Config, const LocalTime&, bool) { return fail("chưa hỗ trợ"); }
Steps buildKindTest(Config, const LocalTime&) { return {}; }

}  // namespace qv
