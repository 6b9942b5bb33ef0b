/*
 * Copies a dataset into rows of display strings, then lays them out as numbered pages on a
 * painter. Prepare has to run first, because the page counts, the footers and the painting all
 * work from the stored rows and never go back to the dataset. PaintPage is const and takes the
 * page number, so pages can be painted in any order and repeatedly. Columns() sets both the order
 * in which Prepare stores the values and the order in which PaintPage draws them.
 */
#include "shell/UserListReport.h"

#include <QPageSize>
#include <QPainter>

#include "library/QZGlobals.h"
#include "platform/core/Clock.h"
#include "platform/db/DataSet.h"

namespace {

constexpr double kPageWidthMm = 210.0;
constexpr double kMarginMm = 15.0;
constexpr double kTitleTopMm = 14.0;
constexpr double kHeaderTopMm = 30.0;
constexpr double kRowHeightMm = 6.2;
// All layout is in millimetres from the page's top left. 38 rows of 6.2 mm below the captions end
// at 30 + 6.2 + 38 * 6.2 = 271.8 mm, above the footer line at 297 - 14 - 1 = 282 mm on A4.
// Changing the row height or RowsPerPage means checking this sum again.
constexpr double kFooterFromBottomMm = 14.0;

}  // namespace

const QList<TUserListReport::Column> &TUserListReport::Columns() {
  // The widths add up to 180 mm, exactly the page width less both margins (210 - 2 * 15), so the
  // last column ends where the ruled lines end.
  static const QList<Column> columns = {
      {QStringLiteral("USE_ID"), QStringLiteral("用户编号"), 25},
      {QStringLiteral("USE_NAME"), QStringLiteral("用户姓名"), 45},
      {QStringLiteral("STOP_RIGHT"), QStringLiteral("用户状态"), 22},
      {QStringLiteral("NOTE"), QStringLiteral("备注"), 58},
      {QStringLiteral("CREATE_DATE"), QStringLiteral("注册日期"), 30},
  };
  return columns;
}

TExcelFieldArray TUserListReport::ExportColumns() {
  // This list is separate from Columns(); a column added there is not exported until it is added
  // here too.
  return {{QStringLiteral("USE_ID"), QString(), QStringLiteral("用户编号")},
          {QStringLiteral("USE_NAME"), QString(), QStringLiteral("用户姓名")},
          {QStringLiteral("STOP_RIGHT"), QString(), QStringLiteral("用户状态")},
          {QStringLiteral("NOTE"), QString(), QStringLiteral("备注")},
          {QStringLiteral("CREATE_DATE"), QString(), QStringLiteral("建档日期")}};
}

TUserListReport::TUserListReport()
    : PageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()) {
  const bool gb = LanguageName == QLatin1String("GB");
  // The fonts are chosen by their names alone: text is Unicode, so no character set is given.
  DetailFont = QFont(gb ? QStringLiteral("宋体") : QStringLiteral("新細明體"), gb ? 10 : 11);
  TitleFont = QFont(gb ? QStringLiteral("宋体") : QStringLiteral("新細明體"), 16);
  TitleFont.setBold(true);
  PrintDate = qz::clock::today();
}

void TUserListReport::Prepare(TDataSet *dataSet) {
  rows_.clear();
  // Set before the dataset is checked, so a null or closed dataset still counts as prepared and
  // gives one page without rows.
  prepared_ = true;
  if (!dataSet || !dataSet->Active()) return;
  QList<int> indexes;
  for (const Column &column : Columns()) {
    TField *field = dataSet->FindField(column.FieldName);
    // A missing field keeps its place as -1 and yields empty text below, so later values stay
    // under their own captions.
    indexes << (field ? field->Index() : -1);
  }
  // Read through the whole result without moving the dataset's current row.
  while (!dataSet->AllRowsFetched()) dataSet->FetchMore(256);
  for (int row = 0; row < dataSet->FetchedRowCount(); ++row) {
    QStringList values;
    for (int i = 0; i < indexes.size(); ++i) {
      if (indexes[i] < 0) {
        values << QString();
        continue;
      }
      values << dataSet->Fields(indexes[i])->displayTextOf(dataSet->RowValue(row, indexes[i]));
    }
    rows_ << values;
  }
}

int TUserListReport::PageCount() const {
  // Rounds up: 38 rows give 75 / 38 = 1 page, 39 give 76 / 38 = 2, and none give 0, raised to 1.
  return qMax(1, int((rows_.size() + RowsPerPage - 1) / RowsPerPage));
}

int TUserListReport::RowsOnPage(int page) const {
  // Keeps the subtraction below from going negative past the last page. With 39 rows, page 2 has
  // 39 - 38 = 1 row.
  if (page < 1 || page > PageCount()) return 0;
  return qMin(RowsPerPage, int(rows_.size()) - FirstRowOfPage(page));
}

QStringList TUserListReport::PageFooter(int page) const {
  return {QStringLiteral("第:") + QString::number(page) + QStringLiteral("页"),
          QStringLiteral("共:") + QString::number(PageCount()) + QStringLiteral("页"),
          QStringLiteral("打印日期:") + PrintDate.toString(QStringLiteral("yyyy-MM-dd"))};
}

void TUserListReport::PaintPage(QPainter &painter, const QRectF &pageRect, int page) const {
  // Device units per millimetre, taken from the width alone and used for both directions, so the
  // proportions hold on any device.
  const double mm = pageRect.width() / kPageWidthMm;
  const double pageHeightMm = pageRect.height() / mm;
  auto at = [&](double xMm, double yMm, double wMm, double hMm) {
    return QRectF(pageRect.left() + xMm * mm, pageRect.top() + yMm * mm, wMm * mm, hMm * mm);
  };
  // Fonts are sized for the device: points are 1/72 inch, the page is 210 mm wide.
  auto scaled = [&](const QFont &font) {
    QFont f = font;
    // At 10 units per mm, a 10 point font becomes 10 * 25.4 / 72 * 10 = 35 pixels; the minimum of
    // 1 keeps the size valid on very small previews.
    f.setPixelSize(qMax(1, int(font.pointSizeF() * 25.4 / 72.0 * mm + 0.5)));
    return f;
  };
  painter.save();
  painter.fillRect(pageRect, Qt::white);
  painter.setPen(Qt::black);

  const double contentWidth = kPageWidthMm - 2 * kMarginMm;
  painter.setFont(scaled(TitleFont));
  painter.drawText(at(kMarginMm, kTitleTopMm, contentWidth, 10), Qt::AlignCenter, Title);

  const QFont detail = scaled(DetailFont);
  painter.setFont(detail);
  double x = kMarginMm;
  const double headerBottom = kHeaderTopMm + kRowHeightMm;
  for (const Column &column : Columns()) {
    painter.drawText(at(x + 1, kHeaderTopMm, column.WidthMm - 2, kRowHeightMm),
                     Qt::AlignLeft | Qt::AlignVCenter, column.Caption);
    x += column.WidthMm;
  }
  // The minimum of one unit keeps the line visible at small scales.
  painter.setPen(QPen(Qt::black, qMax(1.0, 0.3 * mm)));
  painter.drawLine(at(kMarginMm, kHeaderTopMm, 0, 0).topLeft(),
                   at(kMarginMm + contentWidth, kHeaderTopMm, 0, 0).topLeft());
  painter.drawLine(at(kMarginMm, headerBottom, 0, 0).topLeft(),
                   at(kMarginMm + contentWidth, headerBottom, 0, 0).topLeft());

  painter.setPen(Qt::black);
  const int first = FirstRowOfPage(page);
  for (int i = 0; i < RowsOnPage(page); ++i) {
    const QStringList &values = rows_[first + i];
    const double y = headerBottom + i * kRowHeightMm;
    x = kMarginMm;
    for (int c = 0; c < Columns().size(); ++c) {
      const double w = Columns()[c].WidthMm;
      // A text longer than its column is cut at the column's edge.
      painter.drawText(at(x + 1, y, w - 2, kRowHeightMm), Qt::AlignLeft | Qt::AlignVCenter,
                       values.value(c));
      x += w;
    }
  }

  const QStringList footer = PageFooter(page);
  const double footerTop = pageHeightMm - kFooterFromBottomMm;
  painter.setPen(QPen(Qt::black, qMax(1.0, 0.2 * mm)));
  painter.drawLine(at(kMarginMm, footerTop - 1, 0, 0).topLeft(),
                   at(kMarginMm + contentWidth, footerTop - 1, 0, 0).topLeft());
  painter.drawText(at(kMarginMm, footerTop, 40, kRowHeightMm), Qt::AlignLeft | Qt::AlignVCenter,
                   footer[0] + QStringLiteral("  ") + footer[1]);
  painter.drawText(at(kMarginMm + contentWidth - 70, footerTop, 70, kRowHeightMm),
                   Qt::AlignRight | Qt::AlignVCenter, footer[2]);
  painter.restore();
}
