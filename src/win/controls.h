#pragma once
// The controls of the main window: the table they are built from, and the
// rules that show, hide, move, enable and disable them for the chosen model
// (idModel), link (idConn) and print kind (idMode).
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/choice_lists.h"
#include "ui/design_rules.h"
#include "ui/form_fields.h"
#include "ui/form_rules.h"
#include "win/app.h"

namespace qv {

// Control IDs that the window parts name.
inline constexpr int idConn = 100;     // link: print queue / LAN
inline constexpr int idPrinter = 101;  // print queue list
inline constexpr int idRefresh = 102;  // "Làm mới"
inline constexpr int idHost = 103;
inline constexpr int idPort = 104;
inline constexpr int idPaper = 105;
inline constexpr int idMode = 106;        // print kind (Model Pelo)
inline constexpr int idLogo = 107;        // read-only logo path
inline constexpr int idLogoBrowse = 108;  // "Chọn ảnh…"
inline constexpr int idLogoClear = 109;   // "Xóa"
inline constexpr int idLogoWidth = 110;
inline constexpr int idLogoAlign = 111;
inline constexpr int idStart = 112;
inline constexpr int idNumW = 113;
inline constexpr int idNumH = 114;
inline constexpr int idQR = 115;
inline constexpr int idQRSize = 116;
inline constexpr int idQRAlign = 117;
inline constexpr int idQRPos = 118;
inline constexpr int idNumMethod = 119;
inline constexpr int idBackMM = 120;
inline constexpr int idBackCmd = 121;
inline constexpr int idDateMode = 122;
inline constexpr int idSep = 123;
inline constexpr int idSepLen = 124;
inline constexpr int idAutoDaily = 125;
inline constexpr int idKind = 126;
inline constexpr int idEncodingTest = 127;  // "In thử 3 kiểu"
inline constexpr int idTestTicket = 128;    // "IN THỬ 1 PHIẾU"
inline constexpr int idUpload = 129;        // "NẠP LÊN MÁY IN"
inline constexpr int idModel = 130;
inline constexpr int idCopies = 131;
inline constexpr int idText2 = 133;
inline constexpr int idQueueIP = 134;
inline constexpr int idQueueOff = 135;  // "TẮT CHẾ ĐỘ LẤY SỐ"

// Line-editor row r (0..3 the lines, 4 the label) has ID base 300 + 10·r:
// text b, font b+1, size b+2, bold b+3, italic b+4, alignment b+5,
// position b+6 (rows 0..3 only).
constexpr int lineBase(int row) { return 300 + 10 * row; }

// Model index (modelIndex): the selection of idModel (ui/choice_lists.h);
// kNoModel until one is chosen.
inline constexpr int kNoModel = kNoModelItem;
inline constexpr int kModelPelo = modelItem(Model::Pelo);
inline constexpr int kModelSira = modelItem(Model::Sira);
inline constexpr int kModelTuvo = modelItem(Model::Tuvo);

// Model masks: a control is shown for model index m when bit m of its mask
// is set.
inline constexpr int kShowNoModel = 1 << kNoModel;
inline constexpr int kShowPelo = 1 << kModelPelo;
inline constexpr int kShowSira = 1 << kModelSira;
inline constexpr int kShowTuvo = 1 << kModelTuvo;
inline constexpr int kShowModels = kShowPelo | kShowSira | kShowTuvo;  // once a model is chosen
inline constexpr int kShowAlways = kShowNoModel | kShowModels;

enum class Kind {
  label,        // STATIC, one line vertically centred
  text,         // STATIC, wrapping
  centredText,  // STATIC, centred
  header,       // section header (fontHeader, headerSet)
  muted,        // grey caption (fontSmall, mutedSet, height 18)
  textBox,
  numberBox,
  readOnlyBox,
  listBox,      // drop-down list
  editableBox,  // drop-down with an edit field
  checkBox,
  button,  // owner-drawn push button
};

enum class FontId { normal, bold, header, big, small };

// One row of the control table.
struct ControlRow {
  Kind kind = Kind::label;
  int id = 0;  // 0: no ID
  std::string caption{};
  std::vector<std::string> items{};     // list and editable boxes
  Field field{};                        // the setting it edits (none: it edits none)
  lrect rect{};                         // default layout (Model Pelo, no model)
  std::optional<lrect> sira{}, tuvo{};  // replacements for kModelSira and kModelTuvo
  Shift tuvoShift{};                    // else the default moved, for kModelTuvo (up 0: not moved)
  int mask = kShowAlways;               // kShow… bits
  FontId font = FontId::normal;
  int align = SS_LEFT;        // muted captions: SS_LEFT or SS_CENTER
  HWND App::*slot = nullptr;  // special handle to keep (lblStatus…)
  // What the control does and its range, shown when the mouse rests on it;
  // every control with an ID has one.
  const char* tip = nullptr;
  // The name a screen reader says for the control (its accessible name):
  // for boxes and check boxes its label, or, where the label before it is
  // only part of a phrase or there is none, the whole phrase; for a
  // line-editor box its column. None for buttons and captioned check boxes,
  // which are named by their caption.
  const char* name = nullptr;
};

// The label of line-editor row 0..4: "Dòng 1" … "Dòng 4", "Tiêu đề trên số".
std::string lineLabel(int row);

// The accessible name of a row's control: its name (for a line-editor box,
// its row's label, " – " and its column), else its caption.
std::string accessibleName(const ControlRow& row);

// Every control of the window, in creation order.
const std::vector<ControlRow>& controlRows();

// mk: creates one child control of the main window (style | WS_CHILD |
// WS_VISIBLE, rectangle converted to pixels, font 0 = fontNormal) and
// registers it (ctrl, controls, rects, masks with curMask).
HWND mk(App& app, const wchar_t* cls, const std::string& text, DWORD style, DWORD exStyle, lrect r, int id, HFONT font);
HWND muted(App& app, const std::string& text, int x, int y, int w, DWORD style);
HWND header(App& app, const std::string& text, int y);
HWND combo(App& app, int id, lrect r, bool editable, const std::vector<std::string>& items);
HWND check(App& app, int id, const std::string& text, int x, int y, int w);

// The edit field of control h made from `row` when it is an editable box
// (where the mouse, the focus and a screen reader are); else nothing.
HWND editFieldOf(const ControlRow& row, HWND h);

// Where the preview picture is drawn (previewRect), in layout units.
inline constexpr lrect kPreviewArea{876, 112, 300, 740};

// Creates every control of controlRows(), fills altRects and shifts and
// stores previewRect. The printer box is filled once the window is painted
// (loadPrinterList on WM_STARTED).
void buildUI(App& app);

// Model index: selection of idModel clamped to kNoModel..kModelTuvo (none
// gives kNoModel).
int modelIndex(const App& app);

// The rectangle of control h for model index m: its replacement for that
// model (altRects) when it has one, else its default rectangle, moved by its
// shift for that model (shifts) when it has one.
lrect layoutRect(const App& app, HWND h, int m);

// Moves every control to its rectangle for the current model (placeControls),
// shows the ones whose mask has the model's bit, then showConn and showMode,
// and has the whole window repainted.
void layoutModel(App& app);
// Printer row for the print-queue link, address row for the LAN link.
void showConn(App& app);
// Model Pelo's printer-text kind: encoding row shown, image-only controls
// disabled; idTestTicket and idUpload enabled only once a model is chosen.
void showMode(App& app);

// The form's tooltip control (App::tooltip): each row's tip on its control
// (and on the edit field of a box that has one), in fontNormal, wrapping at
// a width that follows the layout scale. Made once the controls are.
void addTooltips(App& app);
// A new layout scale: the tooltip takes the new font and width.
void rescaleTooltips(const App& app);
// The message loop's part: a mouse message to a control of `main` is shown
// to its tooltip control, which then knows where the mouse rests.
void relayToTooltip(HWND main, const MSG& msg);
// The tip the tooltip control holds for a control ("" when none).
std::string tooltipOf(const App& app, HWND control);

// A screen reader's name for every control with an ID: accessibleName of
// its row (for an editable box, its edit field too), given through the
// control's accessible object (WM_GETOBJECT), the system's own otherwise.
void nameControls(App& app);
// The controls' order for Tab and screen readers (their z-order) becomes
// the form's reading order for the current model (readingOrder): row by
// row from the top, left to right, each label before its field.
void orderForReading(App& app);

// Refills idPrinter from the print queues and selects the saved queue, else the
// first thermal-looking one, else the first; sets cfg.Printer to it. An empty
// list leaves the box empty and cfg.Printer as it was.
void loadPrinterList(App& app);
// The selection of loadPrinterList among the queues the box already lists
// (another design file opened): no new listing, which can take a while.
void selectSavedPrinter(App& app);

}  // namespace qv
