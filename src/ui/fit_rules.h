#pragma once
// How large the main window is drawn on a screen, free of Windows: the
// layout scale and the client area for a DPI and a work area.
//
// The window's content is kContentW × kContentH layout units (1/96 inch).
// It is drawn at the DPI scale when the whole window fits the work area of
// its monitor at that scale; otherwise at the largest scale at which it
// fits, but never below kMinScale, where text would become too small to
// read: there the window fills the work area and scroll bars reach the
// rest of the content.
namespace qv {

inline constexpr int kContentW = 1200;
inline constexpr int kContentH = 872;
inline constexpr double kMinScale = 0.75;

// A layout value in pixels at scale s: the whole part of v × s + 0.5.
constexpr int scaled(int v, double s) { return static_cast<int>(v * s + 0.5); }

// What the fit depends on; sizes in pixels.
struct FitInput {
  double dpiScale = 1.0;       // the monitor's DPI / 96
  int workW = 0, workH = 0;    // the monitor's work area
  int frameW = 0, frameH = 0;  // the window's frame: outer size − client size
  int vbarW = 0, hbarH = 0;    // width of a vertical, height of a horizontal scroll bar
};

struct Fit {
  double scale = 1.0;            // the layout scale
  int clientW = 0, clientH = 0;  // the client area, scroll bars not included
  bool vbar = false, hbar = false;
  bool operator==(const Fit&) const = default;
};

// The layout scale is min(dpiScale, the largest scale at which the content
// and the frame fit the work area), but not below min(kMinScale, dpiScale).
// The client area is the content at that scale; only below the floor is it
// cut to what the work area leaves, with a scroll bar in each direction that
// is cut (a bar takes its room from the other direction). The window's outer
// size is then the client area + the bars shown + the frame, never larger
// than the work area.
Fit fitToWorkArea(const FitInput& in);

}  // namespace qv
