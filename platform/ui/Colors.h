/*
 * Converts between QColor and integers that hold red in the low byte, and names the integers the
 * windows use; alpha is not carried in either direction.
 */
#pragma once
// Colours as the windows give them: Windows TColor numbers, 0x00BBGGRR.
#include <QColor>

using TColor = int;

// clNavy, 0x800000, gives red 0, green 0 and blue 128. Bits above the low 24 are ignored, so
// clNone comes out as plain white.
inline QColor toQColor(TColor color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
inline TColor fromQColor(const QColor &color) {
  return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// The named colours the windows use.
namespace qz::colors {
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clBtnFace = 0xF0F0F0;
inline constexpr TColor clWindow = 0xFFFFFF;
inline constexpr TColor clWindowText = 0x000000;
inline constexpr TColor clNone = 0x1FFFFFFF;
}  // namespace qz::colors
