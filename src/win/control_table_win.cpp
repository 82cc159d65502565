// The control table of the main window: every control in creation order
// (which is also the Tab order), with its rectangles per model, its mask
// and the setting it edits.
#include "win/controls.h"

namespace qv {

namespace {

using R = ControlRow;

// These three captions are shared by every alignment box: the line rows, the logo and the QR code.
// Each one pairs by position with a value of kAlignments.
const std::vector<std::string> kAlign = {"Trái", "Giữa", "Phải"};

// The lists of numbers, each with the items it shows.
constexpr StepList kAlignments{0, 1, 3};
// Each list is read as first value, step and count, as the notes beside them show. For example, 20
// + 10·8 = 100 gives the ninth and last logo width, and 0 + 2·15 = 30 gives the last pull-back.
constexpr StepList kLogoWidths{20, 10, 9};        // 20% … 100%
constexpr StepList kDigitScales{1, 1, 8, false};  // × 1 … 8; another number shows no item
constexpr StepList kQRModules{2, 1, 11};          // 2 … 12 dots
constexpr StepList kPullBacks{0, 2, 16};          // none, 2 … 30 mm
// One or two copies, the only choices the Bản in box offers.
constexpr StepList kCopies{1, 1, 2};

// The pull-back list always has 16 items, so front() exists. Its first item, value 0, is
// relabelled "Không" so that no pull-back reads as a word rather than "0 mm".
std::vector<std::string> pullBackItems() {
  std::vector<std::string> v = kPullBacks.labels(" mm");
  v.front() = "Không";
  return v;
}

// Model Tuvo has no print-kind row, so what stands below it moves up there
// by one row (36 units); below the digit-size row by two, since the
// back-feed row is Model Pelo's alone too. A box that moves keeps only its
// field's height (28) there.
constexpr Shift kUpOneRow{.up = 36};
constexpr Shift kUpTwoRows{.up = 72};
// For example, the logo width box at y 254, 320 high, stands at y 218 and 28 high under Model
// Tuvo. That is the row idMode holds for Model Pelo.
constexpr Shift kBoxUpOneRow{.up = 36, .h = 28};
constexpr Shift kBoxUpTwoRows{.up = 72, .h = 28};

// A label and the box it names, on one row: the label at x, w wide and one
// line high at the box's height on the form, shown with the box and moved
// with it for each model (a list box's height aside).
void labelled(std::vector<R>& t, const char* caption, int x, int w, R box, HWND App::*slot = nullptr) {
  R label{.kind = Kind::label,
          .caption = caption,
          .rect = {x, box.rect.y, w, 28},
          .tuvoShift = {.up = box.tuvoShift.up},
          .mask = box.mask,
          .slot = slot};
  // The label follows the box onto its Sira row, keeping its own x and width.
  if (box.sira) label.sira = lrect{x, box.sira->y, w, 28};
  t.push_back(std::move(label));
  t.push_back(std::move(box));
}

// Section 1: model and link, always shown (showConn picks the printer row or
// the address row, both at y 142).
void section1(std::vector<R>& t) {
  t.push_back({.kind = Kind::header,
               .caption = "1   MODEL  &  KẾT NỐI MÁY IN",
               .rect = {24, 76, 600, 24},
               .font = FontId::header});
  // Item 0 is only a prompt. Every list box here carries a height of 320 while fields and labels
  // use 28.
  labelled(t, "Model", 24, 90,
           {.kind = Kind::listBox,
            .id = idModel,
            .items = {"— Chọn model máy in —", "Model Pelo", "Model Sira", "Model Tuvo"},
            .field = modelField(),
            .rect = {118, 106, 250, 320},
            .tip = "Model máy in: Pelo, Sira hoặc Tuvo; biểu mẫu hiện đúng những gì model đó làm được.",
            .name = "Model"});
  labelled(t, "Kết nối", 388, 60,
           {.kind = Kind::listBox,
            .id = idConn,
            .items = {"Cổng USB (đã cài driver)", "Mạng LAN (địa chỉ IP)"},
            .field = field(&Config::ConnType, Listed<Link, 2>{{Link::Spool, Link::Tcp}, Link::Spool}),
            .rect = {450, 106, 240, 320},
            .tip = "Cách nối máy in: cổng USB (máy in đã cài driver trong Windows) hoặc mạng LAN (địa chỉ IP).",
            .name = "Kết nối"});
  // The 80 mm item stores 576 and the 58 mm item stores 384.
  labelled(t, "Khổ", 700, 34,
           {.kind = Kind::listBox,
            .id = idPaper,
            .items = {"80 mm", "58 mm"},
            .field = field(&Config::Paper, Listed<std::int64_t, 2>{{576, 384}, 576}),
            .rect = {736, 106, 104, 320},
            .tip = "Khổ giấy đang lắp trong máy in: 80 mm hoặc 58 mm.",
            .name = "Khổ"});
  // The print queues are listed by loadPrinterList and read by readUI.
  labelled(t, "Máy in", 24, 90,
           {.kind = Kind::listBox,
            .id = idPrinter,
            .rect = {118, 142, 452, 320},
            .tip = "Máy in của Windows để gửi lệnh tới (máy in USB đã cài driver).",
            .name = "Máy in"},
           &App::lblPrinter);
  // The button is 30 high at y 141 so that it spans the 28-high row at y 142 with one unit above
  // and below.
  t.push_back({.kind = Kind::button,
               .id = idRefresh,
               .caption = "Làm mới",
               .rect = {580, 141, 100, 30},
               .tip = "Đọc lại danh sách máy in của Windows (sau khi cắm hoặc cài thêm máy in)."});
  // The address row shares y 142 with the printer row. Both labels keep a slot (lblHost,
  // lblPrinter) so each can be shown or hidden as a pair with its box.
  labelled(t, "Địa chỉ IP", 24, 90,
           {.kind = Kind::textBox,
            .id = idHost,
            .field = field(&Config::Host, Trimmed{}),
            .rect = {118, 142, 170, 28},
            .tip = "Địa chỉ IP hoặc tên của máy in trong mạng LAN, ví dụ 192.168.1.100.",
            .name = "Địa chỉ IP"},
           &App::lblHost);
  labelled(t, "Cổng", 300, 40,
           {.kind = Kind::numberBox,
            .id = idPort,
            .field = field(&Config::Port, Whole{1}),
            .rect = {342, 142, 70, 28},
            .tip = "Cổng TCP của máy in: 1 đến 65535, gần như luôn là 9100.",
            .name = "Cổng"},
           &App::lblPort);

  // This prompt shows only while no model is chosen. It sits at y 200, in the space section 2
  // takes once a model is picked.
  t.push_back({.kind = Kind::text,
               .caption = "⬆  Hãy chọn MODEL máy in trước – phần cấu hình sẽ hiện theo đúng tính năng của model đó.",
               .rect = {24, 200, 816, 60},
               .mask = kShowNoModel,
               .font = FontId::big});
}

// The line editor (Model Pelo and Model Tuvo): seven column captions, then
// four line rows and the label row; one row higher for Model Tuvo, boxes
// included at their full height.
void lineEditor(std::vector<R>& t) {
  // One column heading of the line editor. align is an SS_ static-text style.
  struct Caption {
    const char* text;
    int x, w, align;
  };
  // The Đậm and Nghiêng headings are centred over their check boxes. Đậm spans 598–638, centre
  // 618, over the box at 610–632, centre 621. Nghiêng spans 640–700, centre 670, over 660–682,
  // centre 671.
  const Caption captions[] = {{"Nội dung", 118, 250, SS_LEFT}, {"Phông chữ", 374, 150, SS_LEFT},
                              {"Cỡ (pt)", 530, 64, SS_LEFT},   {"Đậm", 598, 40, SS_CENTER},
                              {"Nghiêng", 640, 60, SS_CENTER}, {"Căn lề", 704, 64, SS_LEFT},
                              {"Vị trí", 772, 68, SS_LEFT}};
  // The headings sit at y 294 and are 18 high, ending at 312, just above the first line row at
  // 314. Under Model Tuvo they move with the rows, to 258.
  for (const auto& c : captions)
    t.push_back({.kind = Kind::muted,
                 .caption = c.text,
                 .rect = {c.x, 294, c.w, 18},
                 .tuvoShift = kUpOneRow,
                 .mask = kShowPelo | kShowTuvo,
                 .font = FontId::small,
                 .align = c.align});

  const std::vector<std::string> fonts = {"Arial",   "Times New Roman", "Tahoma",  "Segoe UI",    "Verdana",
                                          "Calibri", "Cambria",         "Georgia", "Courier New", "Bahnschrift"};
  const std::vector<std::string> sizes = {"8",  "9",  "10", "11", "12", "14", "16", "18", "20", "22",
                                          "24", "26", "28", "32", "36", "40", "48", "60", "72"};
  for (int r = 0; r <= 4; ++r) {
    // This gives rows at y 314, 350, 386 and 422. The title row (r = 4) gets 4 more units, so it
    // sits at 462 rather than 458.
    const int y = 314 + 36 * r + (r == 4 ? 4 : 0);
    // The row's boxes take ids b through b+6. accessibleName finds the row again from the id.
    const int b = lineBase(r);
    // A row's boxes are named by their column (accessibleName adds the row).
    auto row = [&](R c, int x, int w, int h, const char* column, const char* tip) {
      c.rect = {x, y, w, h};
      c.tuvoShift = kUpOneRow;
      c.mask = kShowPelo | kShowTuvo;
      c.name = column;
      c.tip = tip;
      t.push_back(std::move(c));
    };
    // The row label has no accessible name, so accessibleName falls back to its caption, for
    // example "Dòng 1".
    row({.kind = Kind::label, .caption = lineLabel(r)}, 24, 94, 28, nullptr, nullptr);
    // The same box holds a printed line for rows 0–3 and the title above the number for row 4,
    // hence the two tips.
    row({.kind = Kind::textBox, .id = b, .field = lineField(r, &Line::Text, Typed{})}, 118, 250, 28, "Nội dung",
        r < 4 ? "Chữ in trên phiếu; để trống thì dòng không được in."
              : "Tiêu đề in ngay trên số thứ tự; để trống thì không in.");
    // A blank font box keeps the line's font.
    row({.kind = Kind::editableBox, .id = b + 1, .items = fonts, .field = lineField(r, &Line::Font, Trimmed{true})},
        374, 150, 320, "Phông chữ", "Phông chữ của dòng ở kiểu in Ảnh: chọn, hoặc gõ tên một phông đã cài.");
    // The size box is editable, so values outside the listed sizes can be typed; Points turns the
    // text into the setting.
    row({.kind = Kind::editableBox, .id = b + 2, .items = sizes, .field = lineField(r, &Line::Pt, Points{})}, 530, 64,
        320, "Cỡ (pt)", "Cỡ chữ theo point, như trong Word: 6 đến 200 (nhận cả 10,5).");
    row({.kind = Kind::checkBox, .id = b + 3, .field = lineField(r, &Line::Bold, Tick{})}, 610, 22, 28, "Đậm",
        "Chữ đậm.");
    row({.kind = Kind::checkBox, .id = b + 4, .field = lineField(r, &Line::Italic, Tick{})}, 660, 22, 28, "Nghiêng",
        "Chữ nghiêng (chỉ ở kiểu in Ảnh).");
    row({.kind = Kind::listBox, .id = b + 5, .items = kAlign, .field = lineField(r, &Line::Align, kAlignments)}, 704,
        64, 320, "Căn lề", "Căn dòng theo chiều ngang: trái, giữa hoặc phải.");
    // The title row has no Trên/Dưới box, so id b+6 is left unused for r = 4.
    if (r < 4)
      row({.kind = Kind::listBox,
           .id = b + 6,
           .items = {"Trên", "Dưới"},
           .field = lineField(r, &Line::Top, Listed<bool, 2>{{true, false}, false})},
          772, 68, 320, "Vị trí", "In dòng này phía trên hay phía dưới số thứ tự.");
  }
}

// Section 2: the ticket's content. Model Sira has its own single text line.
void section2(std::vector<R>& t) {
  // This header shows for any chosen model. Section 1's header has no mask at all.
  t.push_back({.kind = Kind::header,
               .caption = "2   NỘI DUNG PHIẾU",
               .rect = {24, 188, 600, 24},
               .mask = kShowModels,
               .font = FontId::header});
  // The print kind is Model Pelo's alone. Its row at y 218 is the one every row below moves up
  // into under Model Tuvo.
  labelled(t, "Kiểu in", 24, 90,
           {.kind = Kind::listBox,
            .id = idMode,
            .items = {"Ảnh – phông chữ như Word, có logo (khuyên dùng)", "Chữ có sẵn của máy in"},
            .field = field(&Config::Mode, Choice<PrintKind>{PrintKind::Text}),
            .rect = {118, 218, 452, 320},
            .mask = kShowPelo,
            .tip = "Ảnh: phiếu vẽ bằng phông chữ của máy tính, có logo. Chữ có sẵn: máy in in bằng phông của nó.",
            .name = "Kiểu in"});

  // Under Model Tuvo the logo row moves from 254 to 218, into the place of the print-kind row.
  labelled(t, "Logo", 24, 90,
           {.kind = Kind::readOnlyBox,
            .id = idLogo,
            .field = field(&Config::Logo, Typed{}),
            .rect = {118, 254, 300, 28},
            .tuvoShift = kUpOneRow,
            .mask = kShowPelo | kShowTuvo,
            .tip = "Tệp ảnh logo in trên đầu phiếu (.bmp, .png, .jpg); kéo thả ảnh vào cửa sổ cũng được.",
            .name = "Logo"});
  // The buttons are 30 high at y 253, one unit above and below the 28-high logo field at 254.
  t.push_back({.kind = Kind::button,
               .id = idLogoBrowse,
               .caption = "Chọn ảnh…",
               .rect = {426, 253, 100, 30},
               .tuvoShift = kUpOneRow,
               .mask = kShowPelo | kShowTuvo,
               .tip = "Chọn tệp ảnh logo: .bmp, .png hoặc .jpg."});
  t.push_back({.kind = Kind::button,
               .id = idLogoClear,
               .caption = "Xóa",
               .rect = {532, 253, 60, 30},
               .tuvoShift = kUpOneRow,
               .mask = kShowPelo | kShowTuvo,
               .tip = "Bỏ logo khỏi phiếu."});
  labelled(t, "Rộng", 604, 40,
           {.kind = Kind::listBox,
            .id = idLogoWidth,
            .items = kLogoWidths.labels("%"),
            .field = field(&Config::LogoWidth, kLogoWidths),
            .rect = {646, 254, 74, 320},
            .tuvoShift = kBoxUpOneRow,
            .mask = kShowPelo | kShowTuvo,
            .tip = "Chiều rộng logo: 20 đến 100 % bề rộng giấy.",
            .name = "Rộng logo"});
  t.push_back({.kind = Kind::listBox,
               .id = idLogoAlign,
               .items = kAlign,
               .field = field(&Config::LogoAlign, kAlignments),
               .rect = {726, 254, 114, 320},
               .tuvoShift = kBoxUpOneRow,
               .mask = kShowPelo | kShowTuvo,
               .tip = "Vị trí logo theo chiều ngang: trái, giữa hoặc phải.",
               .name = "Căn logo"});
  lineEditor(t);

  // Model Sira's text line uses the same y 218 as idMode. Their masks never overlap, so only one
  // of the two is ever shown.
  labelled(t, "Văn bản", 24, 90,
           {.kind = Kind::textBox,
            .id = idText2,
            .field = field(&Config::Text2, Typed{}),
            .rect = {118, 218, 452, 28},
            .mask = kShowSira,
            .tip = "Dòng chữ duy nhất của phiếu Model Sira: tối đa 48 byte (chữ có dấu 1–2 byte).",
            .name = "Văn bản"});
  // This label has no caption. Its text is set through lblText2Count.
  t.push_back({.kind = Kind::label,
               .rect = {580, 218, 260, 28},
               .mask = kShowSira,
               .font = FontId::bold,
               .slot = &App::lblText2Count});
  t.push_back({.kind = Kind::text,
               .caption = "Model Sira chỉ in được 1 dòng chữ (tối đa 48 byte) + số thứ tự + ngày (máy in tự in). "
                          "Chữ có dấu tốn 1–2 byte mỗi chữ.",
               .rect = {118, 290, 722, 40},
               .mask = kShowSira,
               .font = FontId::small,
               .slot = &App::lblText2Hint});
}

// Section 3, the number: start, digit size and Model Pelo's pull-back.
void numberRows(std::vector<R>& t) {
  // The start number sits at y 538 for Pelo, 502 under Tuvo after the shift, and 370 for Sira.
  // Copies use those same rows for Sira and Tuvo, so the two share one line.
  labelled(t, "Số bắt đầu", 24, 90,
           {.kind = Kind::numberBox,
            .id = idStart,
            .field = field(&Config::Start, Trimmed{}),
            .rect = {118, 538, 80, 28},
            .sira = lrect{118, 370, 80, 28},
            .tuvoShift = kUpOneRow,
            .mask = kShowModels,
            .tip = "Số của phiếu đầu tiên sau mỗi lần nạp; chỉ các chữ số được tính (Sira, Tuvo: 0 đến 65535).",
            .name = "Số bắt đầu"});
  // The label is 104 wide (214–318) and ends exactly where the width box begins.
  labelled(t, "Cỡ số   Rộng ×", 214, 104,
           {.kind = Kind::listBox,
            .id = idNumW,
            .items = kDigitScales.labels(),
            .field = field(&Config::NumW, kDigitScales),
            .rect = {318, 538, 56, 320},
            .tuvoShift = kBoxUpOneRow,
            .mask = kShowPelo | kShowTuvo,
            .tip = "Độ phóng ngang của số thứ tự: 1 đến 8 lần.",
            .name = "Cỡ số – Rộng ×"});
  labelled(t, "Cao ×", 384, 42,
           {.kind = Kind::listBox,
            .id = idNumH,
            .items = kDigitScales.labels(),
            .field = field(&Config::NumH, kDigitScales),
            .rect = {428, 538, 56, 320},
            .tuvoShift = kBoxUpOneRow,
            .mask = kShowPelo | kShowTuvo,
            .tip = "Độ phóng dọc của số thứ tự: 1 đến 8 lần.",
            .name = "Cỡ số – Cao ×"});
  // This list is Pelo's alone. Under Tuvo its place at x 500 on the start row goes to the Bản in
  // label and box (500–608).
  labelled(t, "Cách phóng", 500, 80,
           {.kind = Kind::listBox,
            .id = idNumMethod,
            .items = {"Cách 1 – GS ! (1–8 lần)", "Cách 2 – ESC ! (gấp đôi)", "Cách 3 – Máy in tự chọn (khuyên dùng)"},
            .field = field(&Config::NumMethod, Choice<NumberSize>{NumberSize::Printer}),
            .rect = {582, 538, 258, 320},
            .mask = kShowPelo,
            .tip = "Lệnh phóng số: GS ! (1 đến 8 lần), ESC ! (gấp đôi) hoặc để máy in tự chọn cỡ.",
            .name = "Cách phóng"});

  // This back-feed row at y 574 exists only for Pelo. That is why the QR and date rows move up two
  // rows under Tuvo: 610 − 72 = 538 and 646 − 72 = 574.
  labelled(t, "Kéo lùi giấy", 24, 90,
           {.kind = Kind::listBox,
            .id = idBackMM,
            .items = pullBackItems(),
            .field = field(&Config::BackMM, kPullBacks),
            .rect = {118, 574, 110, 320},
            .mask = kShowPelo,
            .tip = "Kéo lùi giấy trước khi in số, bù khoảng trống máy in tự thêm: không, hoặc 2 đến 30 mm.",
            .name = "Kéo lùi giấy"});
  t.push_back({.kind = Kind::listBox,
               .id = idBackCmd,
               .items = {"Lệnh A – ESC K", "Lệnh B – ESC e"},
               .field = field(&Config::BackCmd, Choice<PullBack>{PullBack::EscE}),
               .rect = {236, 574, 200, 320},
               .mask = kShowPelo,
               .tip = "Lệnh kéo lùi giấy: ESC K hoặc ESC e, tùy máy in hỗ trợ lệnh nào.",
               .name = "Lệnh kéo lùi giấy"});
  // The note is placed at y 580, six units lower than the row at 574.
  t.push_back({.kind = Kind::muted,
               .caption = "← bù khoảng trống máy in tự thêm trên số (nếu máy hỗ trợ).",
               .rect = {444, 580, 400, 18},
               .mask = kShowPelo,
               .font = FontId::small});
}

// Section 3, Model Pelo's and Model Tuvo's QR code, date and rule.
void qrAndDateRows(std::vector<R>& t) {
  // For Tuvo, the QR row lands at 538, just under the start row at 502.
  labelled(t, "Mã QR", 24, 90,
           {.kind = Kind::textBox,
            .id = idQR,
            .field = field(&Config::QR, Typed{}),
            .rect = {118, 610, 250, 28},
            .tuvoShift = kUpTwoRows,
            .mask = kShowPelo | kShowTuvo,
            .tip = "Nội dung mã QR, ví dụ một đường link; để trống thì không in mã.",
            .name = "Mã QR"});
  labelled(t, "Cỡ", 380, 26,
           {.kind = Kind::listBox,
            .id = idQRSize,
            .items = kQRModules.labels(),
            .field = field(&Config::QRSize, kQRModules),
            .rect = {408, 610, 60, 320},
            .tuvoShift = kBoxUpTwoRows,
            .mask = kShowPelo | kShowTuvo,
            .tip = "Cỡ một ô vuông của mã QR: 2 đến 12 chấm (8 chấm = 1 mm).",
            .name = "Cỡ mã QR"});
  labelled(t, "Căn", 478, 34,
           {.kind = Kind::listBox,
            .id = idQRAlign,
            .items = kAlign,
            .field = field(&Config::QRAlign, kAlignments),
            .rect = {514, 610, 86, 320},
            .tuvoShift = kBoxUpTwoRows,
            .mask = kShowPelo | kShowTuvo,
            .tip = "Vị trí mã QR theo chiều ngang: trái, giữa hoặc phải.",
            .name = "Căn mã QR"});
  labelled(t, "Vị trí", 610, 44,
           {.kind = Kind::listBox,
            .id = idQRPos,
            .items = {"Dưới số thứ tự", "Cuối phiếu", "Đầu phiếu"},
            .field = field(&Config::QRPos, Choice<QRPlace>{QRPlace::Top}),
            .rect = {656, 610, 184, 320},
            .tuvoShift = kBoxUpTwoRows,
            .mask = kShowPelo | kShowTuvo,
            .tip = "Chỗ in mã QR: dưới số thứ tự, cuối phiếu hoặc đầu phiếu.",
            .name = "Vị trí mã QR"});

  labelled(t, "Ngày giờ", 24, 90,
           {.kind = Kind::listBox,
            .id = idDateMode,
            .items = {"Không in ngày giờ", "In ngày (dd/mm/yyyy)", "In giờ và ngày"},
            .field = field(&Config::DateMode, Choice<DateShown>{DateShown::TimeAndDate}),
            .rect = {118, 646, 250, 320},
            .tuvoShift = kBoxUpTwoRows,
            .mask = kShowPelo | kShowTuvo,
            .tip = "In ngày, hoặc giờ và ngày lúc nạp, ngay dưới số thứ tự.",
            .name = "Ngày giờ"});
  // The rule check box shifts like a field (28 high), so under Tuvo it sits at 388–518 on the date
  // row at 574.
  t.push_back({.kind = Kind::checkBox,
               .id = idSep,
               .caption = "Kẻ gạch ngang",
               .field = field(&Config::Sep, Tick{}),
               .rect = {388, 646, 130, 28},
               .tuvoShift = kUpTwoRows,
               .mask = kShowPelo | kShowTuvo,
               .tip = "Kẻ đường ngang ngăn cách phía trên và phía dưới số thứ tự."});
  // The length box and its "(chế độ chữ)" note are Pelo only and do not move.
  labelled(t, "dài", 524, 28,
           {.kind = Kind::numberBox,
            .id = idSepLen,
            .field = field(&Config::SepLen, Whole{5}),
            .rect = {554, 646, 50, 28},
            .mask = kShowPelo,
            .tip = "Độ dài đường kẻ ở kiểu chữ của máy in: 5 đến 48 ký tự.",
            .name = "Độ dài gạch ngang (chế độ chữ)"});
  t.push_back({.kind = Kind::label, .caption = "(chế độ chữ)", .rect = {612, 646, 120, 28}, .mask = kShowPelo});
  // Under Tuvo the date row sits at 574, so this note at y 580, x 524 fills the space right of the
  // rule check box (ending at 518).
  t.push_back({.kind = Kind::muted,
               .caption = "Model Tuvo: máy in tự in ngày (không có giờ).",
               .rect = {524, 580, 316, 18},
               .mask = kShowTuvo,
               .font = FontId::small});
}

// Section 3, the copies and Model Sira's IP field.
void copiesRows(std::vector<R>& t) {
  // This label is written out rather than made through labelled, because it needs its own Tuvo
  // rectangle, which labelled does not copy.
  t.push_back({.kind = Kind::label,
               .caption = "Bản in",
               .rect = {214, 370, 50, 28},
               .sira = lrect{214, 370, 50, 28},
               .tuvo = lrect{500, 502, 50, 28},
               .mask = kShowSira | kShowTuvo});
  // The explicit Sira and Tuvo rectangles give the height 28 directly, since these models place
  // the box by rectangle rather than by a shift.
  t.push_back({.kind = Kind::listBox,
               .id = idCopies,
               .items = kCopies.labels(),
               .field = field(&Config::Copies, kCopies),
               .rect = {266, 370, 56, 320},
               .sira = lrect{266, 370, 56, 28},
               .tuvo = lrect{552, 502, 56, 28},
               .mask = kShowSira | kShowTuvo,
               .tip = "Số bản in ra mỗi lần bấm FEED: 1 hoặc 2.",
               .name = "Bản in"});
  // A blank IP box keeps the setting.
  labelled(t, "IP", 340, 22,
           {.kind = Kind::textBox,
            .id = idQueueIP,
            .field = field(&Config::QueueIP, Trimmed{true}),
            .rect = {364, 370, 150, 28},
            .mask = kShowSira,
            .tip = "Ô IP trong công cụ của hãng máy in (Model Sira); để 0.0.0.0 nếu không biết.",
            .name = "IP"});
  // The hint is set 6 units below the IP row at 370 so that its 18-high text sits inside the
  // 28-high row.
  t.push_back({.kind = Kind::muted,
               .caption = "(ô IP trong công cụ hãng, mặc định 0.0.0.0)",
               .rect = {522, 376, 318, 18},
               .mask = kShowSira,
               .font = FontId::small});
}

// Section 3, the daily re-upload, the encoding and the action buttons.
void actionRows(std::vector<R>& t) {
  // Each model places this row one row (36) below its last field row. For Pelo that is 646 + 36 =
  // 682, for Tuvo 574 + 36 = 610, and for Sira 370 + 36 = 406.
  t.push_back({.kind = Kind::checkBox,
               .id = idAutoDaily,
               .caption = "Tự nạp lại lúc 0:00 mỗi ngày (để phần mềm mở)",
               .field = field(&Config::AutoDaily, Tick{}),
               .rect = {24, 682, 370, 28},
               .sira = lrect{24, 406, 600, 28},
               .tuvo = lrect{24, 610, 600, 28},
               .mask = kShowModels,
               .tip = "Sau 0:00 tự nạp lại mẫu phiếu khi phần mềm đang mở: ngày trên phiếu đúng, số đếm lại."});
  // For Sira the encoding moves up into section 2 at 254, one row below the text line at 218.
  // labelled carries the label there too. Tuvo has no encoding row.
  labelled(t, "Tiếng Việt", 24, 90,
           {.kind = Kind::listBox,
            .id = idKind,
            .items = {"Kiểu 1 – Bảng mã Vietnam của máy in (CP1258)", "Kiểu 2 – UTF-8", "Kiểu 3 – Không dấu"},
            .field = field(&Config::Kind, Choice<Encoding>{Encoding::Plain}),
            .rect = {118, 718, 452, 320},
            .sira = lrect{118, 254, 452, 28},
            .mask = kShowPelo | kShowSira,
            .tip = "Bảng mã chữ gửi tới máy in: CP1258, UTF-8 hoặc không dấu.",
            .name = "Tiếng Việt"},
           &App::lblEncoding);
  t.push_back({.kind = Kind::button,
               .id = idEncodingTest,
               .caption = "In thử 3 kiểu",
               .rect = {580, 717, 140, 30},
               .mask = kShowPelo,
               .tip = "In cùng một đoạn chữ theo 3 bảng mã, để chọn kiểu máy in hiện đúng dấu."});
  // The big action buttons have one rectangle per model, below that model's last row.
  t.push_back({.kind = Kind::button,
               .id = idTestTicket,
               .caption = "IN THỬ 1 PHIẾU",
               .rect = {24, 760, 230, 54},
               .sira = lrect{24, 456, 230, 54},
               .tuvo = lrect{24, 656, 230, 54},
               .mask = kShowModels,
               .font = FontId::big,
               .tip = "In một phiếu thử với số bắt đầu; máy in không vào chế độ lấy số."});
  t.push_back({.kind = Kind::button,
               .id = idUpload,
               .caption = "NẠP LÊN MÁY IN",
               .rect = {266, 760, 330, 54},
               .sira = lrect{266, 456, 330, 54},
               .tuvo = lrect{266, 656, 330, 54},
               .mask = kShowModels,
               .font = FontId::big,
               .tip = "Nạp mẫu phiếu và đưa máy in vào chế độ lấy số: bấm FEED để lấy số."});
  // "Sẵn sàng." is only the first text; later status goes through lblStatus.
  t.push_back({.kind = Kind::text,
               .caption = "Sẵn sàng.",
               .rect = {24, 822, 816, 44},
               .sira = lrect{24, 520, 816, 44},
               .tuvo = lrect{24, 720, 816, 44},
               .mask = kShowModels,
               .font = FontId::bold,
               .slot = &App::lblStatus});
  // The rectangle repeats the Sira one. The button starts at 608, 12 units right of the upload
  // button's end at 266 + 330 = 596.
  t.push_back({.kind = Kind::button,
               .id = idQueueOff,
               .caption = "TẮT CHẾ ĐỘ LẤY SỐ",
               .rect = {608, 456, 232, 54},
               .sira = lrect{608, 456, 232, 54},
               .tuvo = lrect{608, 656, 232, 54},
               .mask = kShowSira | kShowTuvo,
               .tip = "Đưa máy in ra khỏi chế độ lấy số, về cách in thông thường."});
  // The preview caption sits at x 876, right of the form column, which spans 24–840 (816 wide). It
  // is shown for every model.
  t.push_back({.kind = Kind::centredText,
               .rect = {876, 812, 300, 40},
               .mask = kShowAlways,
               .font = FontId::small,
               .slot = &App::lblPreview});
}

// Section 3: number, QR code, date, copies and the action buttons.
void section3(std::vector<R>& t) {
  // Pelo and Tuvo share this header, at y 508, or 472 after Tuvo's shift. Sira gets its own header
  // at 340, just above its start row at 370.
  t.push_back({.kind = Kind::header,
               .caption = "3   SỐ THỨ TỰ  ·  MÃ QR  ·  NGÀY GIỜ",
               .rect = {24, 508, 600, 24},
               .tuvoShift = kUpOneRow,
               .mask = kShowPelo | kShowTuvo,
               .font = FontId::header});
  t.push_back({.kind = Kind::header,
               .caption = "3   SỐ THỨ TỰ  &  BẢN IN",
               .rect = {24, 340, 600, 24},
               .mask = kShowSira,
               .font = FontId::header});
  // The calls set the order of the rows in the table. Reordering them changes the Tab order.
  numberRows(t);
  qrAndDateRows(t);
  copiesRows(t);
  actionRows(t);
}

std::vector<R> makeRows() {
  std::vector<R> t;
  section1(t);
  section2(t);
  section3(t);
  return t;
}

}  // namespace

// Rows 0–3 are "Dòng 1" to "Dòng 4"; row 4 is the title above the number.
std::string lineLabel(int row) { return row < 4 ? "Dòng " + std::to_string(row + 1) : "Tiêu đề trên số"; }

// The row is read as the id's offset from lineBase(0) in tens. Offset 13 gives row 1, so the name
// becomes "Dòng 2 – " plus the column name.
std::string accessibleName(const ControlRow& row) {
  // A line-editor box: its row's label and its column, "Dòng 1 – Phông chữ".
  if (row.name && row.id >= lineBase(0) && row.id < lineBase(5))
    return lineLabel((row.id - lineBase(0)) / 10) + " – " + row.name;
  return row.name ? row.name : row.caption;
}

// The table is built on the first call only; later calls return that same static vector by
// reference.
const std::vector<ControlRow>& controlRows() {
  static const std::vector<ControlRow> rows = makeRows();
  return rows;
}

}  // namespace qv
