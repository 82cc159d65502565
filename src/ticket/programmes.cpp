#include "ticket/programmes.h"

#include <utility>

#include "ticket/pelo.h"
#include "ticket/sira.h"
#include "ticket/tuvo.h"

namespace qv {

Result<Steps> buildUpload(Config c, const LocalTime& now, bool test) {
  switch (modelOf(c.Brand)) {
    case Model::Pelo:
      return buildUploadPelo(c, now, test);
    case Model::Sira:
      return buildUploadSira(c, now, test);
    case Model::Tuvo:
      return buildUploadTuvo(c, now, test);
  }
  std::unreachable();
}

}  // namespace qv
