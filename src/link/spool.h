#pragma once
// The Windows print queue: one block as one RAW print job, and the list of
// the machine's print queues. Elsewhere the print queue link reports that it
// exists only on Windows.
#include <string>
#include <vector>

#include "base/error.h"
#include "base/bytes.h"

namespace qv {

// One complete RAW print job named "So thu tu" on the named queue.
Status rawPrint(const std::string& printer, const Bytes& data);

// Names of the local and connected print queues, in the system's order;
// empty when there are none or the query fails.
std::vector<std::string> listPrinters();

}  // namespace qv
