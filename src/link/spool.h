#pragma once
// The machine's print queues: one block as one RAW print job, and the list
// of the queues. Windows' spooler on Windows (spool_win.cpp), CUPS elsewhere
// (spool_cups.cpp), with the same job name and the same messages.
#include <string>
#include <vector>

#include "base/error.h"
#include "base/bytes.h"

namespace qv {

// One complete RAW print job named "So thu tu" on the named queue. Fails
// with "không mở được máy in "<name>" (<why>)" when the queue or its
// spooler cannot be reached, "máy in báo lỗi khi bắt đầu in (<why>)" when
// the job is refused, and "gửi dữ liệu tới máy in lỗi (<why>)" when the data
// does not reach the spooler (CUPS then cancels the job, so no block is
// printed cut short). <why> is the system's own text.
Status rawPrint(const std::string& printer, const Bytes& data);

// Names of the local and connected print queues, in the system's order;
// empty when there are none or the query fails.
std::vector<std::string> listPrinters();

}  // namespace qv
