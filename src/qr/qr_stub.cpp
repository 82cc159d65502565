// Placeholder until the encoder exists.
#include "qr/qr.h"

namespace qv {

Result<QR> EncodeQR(std::string_view) { return fail("nội dung mã QR quá dài"); }

}  // namespace qv
