#pragma once
// The preview: one ticket as the printer will print it, for the form and
// quorvan-cli preview.
#include <string>

#include "base/clock.h"
#include "render/types.h"
#include "settings/config.h"

namespace qv {

// The preview picture and the message for the form.
struct Preview {
  Ticket ticket;
  std::string message;
};
Preview renderPreview(const Config& c, const LocalTime& now);

}  // namespace qv
