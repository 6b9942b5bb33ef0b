#pragma once
// The font dialog of the designer's "字体...": a scalable font with its size, style, effects
// and colour, preset from a cell's font. Fonts of cells are kept as LOGFONTs of a 96 dots per
// inch page, so a size in points and a height in pixels convert at 96 dots per inch.
#include <QFont>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "reports/LogFont.h"

class QComboBox;
class QFontDialog;
class QWidget;

namespace qz::report {

// A cell font: the face, the size in points (-Trunc(size × 96 / 72 + 0.5) as its height),
// bold (700) or normal (400), and the effects.
LogFont cellLogFont(const QString &face, int pointSize, bool bold, bool italic, bool underline,
                    bool strikeOut = false);
// The size in points a cell font is shown with: |height| × 72 / 96 in whole numbers.
int pointSizeOf(const LogFont &font);

// What the dialog gave.
struct ChosenFont {
  LogFont Font;
  quint32 Color = 0;  // 0x00BBGGRR
};

// Shows the dialog, owned by `owner`, on the face and size of `preset` and on `color`;
// nothing when it was cancelled.
std::optional<ChosenFont> chooseCellFont(QWidget *owner, const LogFont &preset, quint32 color);

}  // namespace qz::report
