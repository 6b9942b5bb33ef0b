/*
 * Lets the user pick a font and colour for a cell, and converts between point sizes and LogFont
 * heights. chooseCellFont turns the preset into a QFont through pointSizeOf, runs Qt's font
 * chooser with a colour list below it, and on acceptance builds a new LogFont through cellLogFont.
 * A cancelled dialog yields no value.
 */
#include "reports/CellFontDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

#include "platform/ui/Colors.h"
#include "platform/ui/Messages.h"

namespace qz::report {

LogFont cellLogFont(const QString &face, int pointSize, bool bold, bool italic, bool underline,
                    bool strikeOut) {
  LogFont font;
  // Adding 0.5 before cutting off rounds to the nearest pixel: 11 points are 14.67 pixels, become
  // 15.17 and then 15, stored as -15. The minus sign marks a character height, not the height of a
  // whole line cell.
  font.lfHeight = -qint32(std::trunc(double(pointSize) * 96.0 / 72.0 + 0.5));
  font.lfWeight = bold ? 700 : 400;
  font.lfItalic = italic ? 1 : 0;
  font.lfUnderline = underline ? 1 : 0;
  font.lfStrikeOut = strikeOut ? 1 : 0;
  font.lfCharSet = 1;  // the default character set: the face decides
  font.SetFaceName(face);
  return font;
}

// Widening to 64 bits comes first, because the lowest 32-bit height has no positive 32-bit
// counterpart. The division comes last and drops the fraction: -16 gives 12, and -13 gives 9.
int pointSizeOf(const LogFont &font) { return int(std::abs(qint64(font.lfHeight)) * 72 / 96); }

namespace {

// The colours the font dialog offers, as the Windows font dialog lists them.
const struct {
  // Red sits in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
  TColor color;
  const char *name;
} kFontColors[] = {
    {0x000000, "黑色"},   {0x000080, "褐红色"}, {0x008000, "绿色"},   {0x008080, "橄榄色"},
    {0x800000, "深蓝色"}, {0x800080, "紫色"},   {0x808000, "深青色"}, {0x808080, "灰色"},
    {0xC0C0C0, "银色"},   {0x0000FF, "红色"},   {0x00FF00, "鲜绿色"}, {0x00FFFF, "黄色"},
    {0xFF0000, "蓝色"},   {0xFF00FF, "紫红色"}, {0xFFFF00, "水绿色"}, {0xFFFFFF, "白色"},
};

QIcon swatch(TColor color) {
  QPixmap pixmap(16, 12);
  pixmap.fill(toQColor(color));
  return QIcon(pixmap);
}

}  // namespace

std::optional<ChosenFont> chooseCellFont(QWidget *owner, const LogFont &preset, quint32 color) {
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("CellFontDialog"));
  dialog.setWindowTitle(QStringLiteral("字体"));
  // Qt's font chooser inside a window of ours, which adds the colour.
  auto *fonts = new QFontDialog(&dialog);
  fonts->setObjectName(QStringLiteral("FontChooser"));
  // A QFontDialog is a window by default; the Widget flag lets it sit in the layout as a child. It
  // must not be native for that, and its own buttons are hidden because this dialog supplies them.
  fonts->setWindowFlags(Qt::Widget);
  fonts->setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::NoButtons |
                    QFontDialog::ScalableFonts);
  // A face the program's font alias provides (宋体) is listed under the family it resolves
  // to; choosing that family keeps the face the template names.
  const QString presetFace = preset.FaceName();
  const QString resolved = QFontInfo(QFont(presetFace)).family();
  QFont start(resolved);
  // A height of 0 gives size 0, which QFont does not accept, hence the minimum of 1.
  start.setPointSize(qMax(1, pointSizeOf(preset)));
  // The chooser gets only bold or not: a weight of 600 counts as bold and comes back from an
  // accepted dialog as 700, one of 500 as 400.
  start.setBold(preset.lfWeight >= 600);
  start.setItalic(preset.lfItalic != 0);
  start.setUnderline(preset.lfUnderline != 0);
  start.setStrikeOut(preset.lfStrikeOut != 0);
  fonts->setCurrentFont(start);

  auto *colorLabel = new QLabel(QStringLiteral("颜色(&C):"), &dialog);
  auto *colors = new QComboBox(&dialog);
  colors->setObjectName(QStringLiteral("FontColor"));
  for (const auto &c : kFontColors)
    colors->addItem(swatch(c.color), QString::fromUtf8(c.name), c.color);
  int at = colors->findData(TColor(color));
  // A colour outside the table gets an entry of its own, so the list can show the cell's present
  // colour as selected.
  if (at < 0) {
    colors->addItem(swatch(TColor(color)), QStringLiteral("自定义"), TColor(color));
    at = colors->count() - 1;
  }
  colors->setCurrentIndex(at);
  colorLabel->setBuddy(colors);

  auto *buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto *colorRow = new QHBoxLayout;
  colorRow->addWidget(colorLabel);
  colorRow->addWidget(colors);
  colorRow->addStretch(1);
  auto *layout = new QVBoxLayout(&dialog);
  layout->addWidget(fonts, 1);
  layout->addLayout(colorRow);
  layout->addWidget(buttons);

  if (qz::execDialog(dialog) != QDialog::Accepted) return std::nullopt;
  const QFont chosen = fonts->currentFont();
  ChosenFont result;
  const QString face = chosen.family() == resolved ? presetFace : chosen.family();
  // The result is built afresh and copies nothing else from the preset. pointSize is -1 for a font
  // sized in pixels, so the minimum guards this direction too.
  result.Font = cellLogFont(face, qMax(1, chosen.pointSize()), chosen.bold(), chosen.italic(),
                            chosen.underline(), chosen.strikeOut());
  result.Color = quint32(colors->currentData().toInt());
  return result;
}

}  // namespace qz::report
