/*
 * Colour constants for the window's dark palette, used by the painting code: the background and
 * panel shades, a darker shade, the accent with its pressed variant, normal and muted text, and ok
 * and error colours.
 */
#pragma once
// The window's dark palette.
#include <windows.h>

namespace qv {

inline constexpr COLORREF colBg = RGB(24, 24, 27);
inline constexpr COLORREF colPanel = RGB(39, 39, 42);
inline constexpr COLORREF colDeep = RGB(9, 9, 11);
inline constexpr COLORREF colAccent = RGB(249, 115, 22);
inline constexpr COLORREF colAccentDark = RGB(194, 65, 12);
inline constexpr COLORREF colText = RGB(244, 244, 245);
inline constexpr COLORREF colMuted = RGB(161, 161, 170);
inline constexpr COLORREF colOK = RGB(74, 222, 128);
inline constexpr COLORREF colErr = RGB(248, 113, 113);

}  // namespace qv
