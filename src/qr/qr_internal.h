#pragma once
// Parts of the encoder that only its tests call.
#include "qr/qr.h"

namespace qv {

// QR::penalty computed without the processor's population-count instruction,
// the way it runs on processors that lack it.
int portablePenalty(const QR& q);

}  // namespace qv
