#pragma once
// Sending step lists to the printer over the configured link.
#include <cstdint>
#include <string>

#include "base/error.h"
#include "link/step.h"
#include "settings/config.h"

namespace qv {

// The numbering-mode-off blocks: Model Tuvo's and every other model's.
extern const Bytes queueOff;
extern const Bytes queueOffTuvo;

// The one-step numbering-mode-off list for a settings record (500 ms wait).
Steps queueOffSteps(const Config& c);

// One block over a new TCP connection.
Status sendTCP(const std::string& host, std::int64_t port, const Bytes& data);

// One block over the link chosen in the settings.
Status send(const Config& c, const Bytes& data);

// The steps in order with their pauses; stops at the first error.
Status runSteps(const Config& c, const Steps& steps);

}  // namespace qv
