/*
 * Builds the default settings record and the default ticket lines that loading starts from and
 * repairs against.
 */
#include "settings/config.h"

namespace qv {

namespace {

// Every default line is Arial, upright and centred; only the text, size, weight and placement
// differ.
Line makeLine(const char* text, double pt, bool bold, bool top) {
  Line l;
  l.Text = text;
  l.Font = "Arial";
  l.Pt = pt;
  l.Bold = bold;
  l.Italic = false;
  l.Align = 1;
  l.Top = top;
  return l;
}

}  // namespace

// Rows 0 and 1 sit above the number, 2 and 3 below; any row outside 0..2 gets the closing line.
Line defaultLine(int row) {
  switch (row) {
    case 0: return makeLine("TÊN ĐƠN VỊ / CÔNG TY", 16, true, true);
    case 1: return makeLine("Địa chỉ: 123 Đường ABC, Quận 1", 10, false, true);
    case 2: return makeLine("Vui lòng chờ đến lượt của mình", 11, false, false);
    default: return makeLine("Xin cảm ơn Quý khách!", 12, true, false);
  }
}

Line defaultLabel() { return makeLine("SỐ THỨ TỰ CỦA BẠN", 11, true, true); }

// Each value that configFromDoc checks lies inside its allowed range, so the defaults pass repair
// unchanged; Version 4 means that a file without "version" is not migrated.
Config defaultConfig() {
  Config c;
  c.ConnType = Link::Spool;
  c.Printer = "";
  c.Host = "192.168.1.100";
  c.Port = 9100;
  c.Paper = 576;
  c.Mode = PrintKind::Image;
  c.Logo = "";
  c.LogoWidth = 50;
  c.LogoAlign = 1;
  c.Lines = {defaultLine(0), defaultLine(1), defaultLine(2), defaultLine(3)};
  c.Label = defaultLabel();
  c.Start = "001";
  c.NumW = 4;
  c.NumH = 4;
  c.QR = "";
  c.QRSize = 5;
  c.QRAlign = 1;
  c.QRPos = QRPlace::End;
  c.NumMethod = NumberSize::Printer;
  c.BackMM = 0;
  c.BackCmd = PullBack::EscK;
  c.DateMode = DateShown::TimeAndDate;
  c.Sep = true;
  c.SepLen = 40;
  c.AutoDaily = true;
  c.Kind = Encoding::Cp1258;
  c.LastUpload = "";
  c.ModelSet = false;
  c.Brand = Model::Pelo;
  c.Copies = 1;
  c.TextPos = 0;
  c.QueueIP = "0.0.0.0";
  c.Text2 = "SỐ THỨ TỰ CỦA BẠN";
  c.Version = 4;
  return c;
}

}  // namespace qv
