#pragma once
// The commands of quorvan-cli, one function each. Every command accepts
// --help, reports usage errors with status 2 and job failures with status 1.
#include "cli/args.h"

namespace qv::cli {

int cmdConfig(Args& a);   // show (or --save) the repaired settings
int cmdEncode(Args& a);   // standard input through encodeVN, as hex
int cmdSend(Args& a);     // send a job's steps over the configured link
int cmdSteps(Args& a);    // print a job's step list
int cmdQr(Args& a);       // draw a QR code symbol
int cmdPreview(Args& a);  // the preview picture as PNG
int cmdBlocks(Args& a);   // the head and foot rasters as PNG
int cmdPrinters(Args& a); // the machine's print queues

}  // namespace qv::cli
