// Print queues belong to Windows; elsewhere only the LAN link exists.
#include "link/spool.h"

namespace qv {

Status rawPrint(const std::string&, const Bytes&) {
  return fail("in qua hàng đợi máy in (USB) chỉ có trên Windows – hãy chọn kết nối mạng LAN (IP)");
}

std::vector<std::string> listPrinters() { return {}; }

}  // namespace qv
