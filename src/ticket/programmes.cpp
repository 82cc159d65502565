#include "ticket/programmes.h"

#include "ticket/pelo.h"
#include "ticket/sira.h"
#include "ticket/tuvo.h"

namespace qv {

Result<Steps> buildUpload(Config c, const LocalTime& now, bool test) {
  // Model Tuvo is tested first; every brand other than 1 and 2 is Model Pelo.
  if (c.Brand == 2) return buildUploadTuvo(c, now, test);
  if (c.Brand == 1) return buildUpload2(c, now, test);
  return buildUploadPelo(c, now, test);
}

}  // namespace qv
