#pragma once
// Pages the template tests share, measured by a measurer of fixed heights so that their bytes
// do not depend on the fonts of the machine. Header-only (see TemplateCodec.h).
#include <QHash>
#include <QImage>
#include <QString>
#include <memory>

#include "reports/CellText.h"
#include "reports/ReportCell.h"
#include "reports/ReportTemplate.h"

namespace qz::report::test {

// Heights by text, else 16 pixels a line, lines counted as the text routine counts them (a
// final line break starts none).
class FixedMeasurer : public CellTextMeasurer {
 public:
  QHash<QString, int> heights;
  int lineHeight = 16;

  int TextHeight(const QString &text, const LogFont &, int, int) const override {
    if (const auto found = heights.constFind(text); found != heights.cend()) return *found;
    int lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
      if (text[i] != '\r' && text[i] != '\n') continue;
      if (crlf) ++i;
      if (i + 1 < text.size()) ++lines;
    }
    return lines * lineHeight;
  }
};

// Puts a measurer in place for the length of a test.
class MeasurerScope {
 public:
  explicit MeasurerScope(const CellTextMeasurer &measurer) { setCellTextMeasurer(&measurer); }
  ~MeasurerScope() { setCellTextMeasurer(nullptr); }
  MeasurerScope(const MeasurerScope &) = delete;
  MeasurerScope &operator=(const MeasurerScope &) = delete;
};

// A line of `count` cells of `width` pixels from the page's left margin, held by the page,
// below the last line (as the grid control adds lines).
inline TReportLine *addLine(ReportPage &page, int count, int width) {
  const TReportLine *last = page.LineCount() ? page.Line(page.LineCount() - 1) : nullptr;
  const qint32 top = last ? last->LineTop() + last->GetLineHeight() : page.Settings.TopMargin;
  TReportLine *line = page.AppendLine(std::make_unique<TReportLine>());
  line->OwnerControl = &page;
  line->SetLineTop(top);
  line->CreateLine(page.Settings.LeftMargin, count, count * width);
  line->CalcLineHeight();
  return line;
}

// One line with one default cell 100 pixels wide.
inline ReportPage oneCellPage() {
  ReportPage page;
  addLine(page, 1, 100);
  page.UpdateLines();
  return page;
}

// A 2 x 2 picture: red, green / blue, white (top row first).
inline QImage smallPicture() {
  QImage image(2, 2, QImage::Format_RGB888);
  image.setPixelColor(0, 0, QColor(255, 0, 0));
  image.setPixelColor(1, 0, QColor(0, 255, 0));
  image.setPixelColor(0, 1, QColor(0, 0, 255));
  image.setPixelColor(1, 1, QColor(255, 255, 255));
  return image;
}

// One cell with "档案", the display format "0.00" and the 2 x 2 picture.
inline ReportPage pictureCellPage() {
  ReportPage page;
  TReportCell *cell = addLine(page, 1, 100)->Cell(0);
  cell->SetCellText(QStringLiteral("档案"));
  cell->SetCellDispFormt(QStringLiteral("0.00"));
  cell->CellBitmap = smallPicture();
  cell->HasBitmap = true;
  page.UpdateLines();
  return page;
}

// The text of the merged block's master; the fixture's measurer gives it 76 pixels, so the
// block needs 80.
inline QString mergedText() { return QStringLiteral("合并"); }

inline FixedMeasurer fixtureMeasurer() {
  FixedMeasurer measurer;
  measurer.heights.insert(mergedText(), 76);
  return measurer;
}

// Four lines of three cells: the first column merged over lines 0 to 2, a picture, a display
// format, a bold italic "黑体" of character set 134, both colours, the diagonals 0x101, a
// dragged line and the tail (256, 1, 2970, 2100, 7). `withExtras` false leaves out the
// picture and the display format (what a file of the older versions can hold).
inline ReportPage mergedFixture(bool withExtras = true) {
  ReportPage page;
  for (int i = 0; i < 4; ++i) addLine(page, 3, 120);
  TReportCell *master = page.CellAt(0, 0);
  master->SetCellText(QStringLiteral("合"));
  page.CellAt(1, 0)->SetCellText(QStringLiteral("并"));
  master->AddSlaveCell(page.CellAt(1, 0));
  master->AddSlaveCell(page.CellAt(2, 0));
  page.CellAt(0, 1)->SetCellText(QStringLiteral("档案"));
  if (withExtras) {
    page.CellAt(0, 1)->SetCellDispFormt(QStringLiteral("0.00"));
    page.CellAt(0, 2)->CellBitmap = smallPicture();
    page.CellAt(0, 2)->HasBitmap = true;
  }
  TReportCell *named = page.CellAt(1, 1);
  LogFont font = LogFont::defaultCellFont();
  font.SetFaceName(QStringLiteral("黑体"));
  font.lfWeight = 700;
  font.lfItalic = 1;
  font.lfCharSet = 134;
  font.lfOutPrecision = 3;
  font.lfClipPrecision = 2;
  font.lfQuality = 1;
  font.lfPitchAndFamily = 0x31;
  font.lfFaceName[30] = 'x';  // behind the terminator: carried as it is
  named->SetLogFont(font);
  named->SetCellText(QStringLiteral("名称\r\n"));
  TReportCell *coloured = page.CellAt(1, 2);
  coloured->SetTextColor(0x0000FF);
  coloured->SetBkColor(0x00FFFF);
  coloured->Diagonal = 0x101;
  coloured->SetCellText(QStringLiteral("A"));
  TReportCell *aligned = page.CellAt(2, 2);
  aligned->HorzAlign = 2;
  aligned->VertAlign = 2;
  aligned->SetBottomLine(false);
  aligned->SetRightLineWidth(3);
  page.Line(3)->SetDragHeight(40);
  page.Line(3)->Cell(1)->SetCellText(QStringLiteral("0"));
  page.Settings.PaperSize = 256;
  page.Settings.Orientation = 1;
  page.Settings.PaperLength = 2970;
  page.Settings.PaperWidth = 2100;
  page.Settings.FooterStartLine = 7;
  page.UpdateLines();
  return page;
}

}  // namespace qz::report::test
