// The builders that need the renderer. Each is replaced as a whole once the
// image rasters exist; until then they refuse rather than send a ticket the
// printer would print wrongly.
#include "ticket/image_body.h"
#include "ticket/tuvo.h"

namespace qv {

Result<PeloBody> imageBody(const Config&, const LocalTime&) {
  return fail("chưa hỗ trợ kiểu in Ảnh trong bản này – hãy chọn kiểu in \"Chữ có sẵn của máy in\"");
}

Result<Steps> buildUploadTuvo(const Config&, const LocalTime&, bool) {
  return fail("chưa hỗ trợ máy in hãng 3 trong bản này");
}

}  // namespace qv
