#pragma once
// What the run-time tests share: templates typed line by line as in the designer, datasets of
// rows kept in memory, and the stored pages read back. Heights come from a measurer of 16
// pixels a text line, so every line of one-line cells is 20 pixels high (16 + 2 + the two
// borders). Header-only.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/DataSet.h"
#include "reports/ReportRunTime.h"
#include "reports/ReportTemplate.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/reports/TemplateCodec.h"
#include "tests/reports/TemplateFixtures.h"

namespace qz::report::test {

// A template as a user types it: lines of cell texts, 60 pixels a cell.
class TemplateBuilder {
 public:
  TemplateBuilder(int pageWidth = 400, int pageHeight = 260, int topMargin = 10,
                  int bottomMargin = 10) {
    page_.Settings.PageWidth = pageWidth;
    page_.Settings.PageHeight = pageHeight;
    page_.Settings.TopMargin = topMargin;
    page_.Settings.BottomMargin = bottomMargin;
    page_.Settings.LeftMargin = 20;
  }
  TemplateBuilder &line(const QStringList &texts, int dragHeight = 0, int cellWidth = 60) {
    TReportLine *l = addLine(page_, int(texts.size()), cellWidth);
    for (int i = 0; i < texts.size(); ++i) l->Cell(i)->SetCellText(texts[i]);
    l->SetDragHeight(dragHeight);
    page_.UpdateLines();
    return *this;
  }
  // The display format of a cell of the last line.
  TemplateBuilder &format(int cell, const QString &displayFormat) {
    page_.Line(page_.LineCount() - 1)->Cell(cell)->SetCellDispFormt(displayFormat);
    return *this;
  }
  TemplateBuilder &paper(qint32 size, qint32 orientation, qint32 length, qint32 width) {
    page_.Settings.PaperSize = size;
    page_.Settings.Orientation = orientation;
    page_.Settings.PaperLength = length;
    page_.Settings.PaperWidth = width;
    return *this;
  }
  ReportPage &page() { return page_; }
  QByteArray bytes() const { return templateBytes(page_); }

 private:
  ReportPage page_;
};

using Column = qz::test::MemoryDataSet::ColumnInfo;

// A dataset of the given columns and rows, named for SetData lines.
inline std::unique_ptr<qz::test::MemoryDataSet> rowsOf(
    const QList<Column> &columns, const QList<QVariantList> &rows, QObject *owner = nullptr,
    const QString &name = QStringLiteral("Query")) {
  auto ds = std::make_unique<qz::test::MemoryDataSet>(owner);
  ds->setObjectName(name);
  ds->columns = columns;
  ds->table = rows;
  return ds;
}

// Rows 1..n of NO (integer), NAME (text) and AMOUNT (float = NO).
inline std::unique_ptr<qz::test::MemoryDataSet> numberedRows(int n, QObject *owner = nullptr) {
  QList<QVariantList> rows;
  for (int i = 1; i <= n; ++i)
    rows << QVariantList{qlonglong(i), QStringLiteral("档案%1").arg(i), double(i)};
  return rowsOf({{"NO", TFieldType::ftInteger, 0, {}, {}},
                 {"NAME", TFieldType::ftString, 40, {}, {}},
                 {"AMOUNT", TFieldType::ftFloat, 0, {}, {}}},
                rows, owner);
}

// The print fields of those columns, under the captions 编号, 名称 and 金额, dataset "M".
inline TPrintFieldsArray numberedFields() {
  return {{"NO", "编号", "M", true, true},
          {"NAME", "名称", "M", true, true},
          {"AMOUNT", "金额", "M", true, true}};
}

// Stored page n (from 1) read back as it was written.
inline ReportPage storedPage(const TReportRunTime &rt, int n) {
  ReportPage page;
  const TemplateRead read = readTemplate(rt.PageStreams().value(n - 1), 0, page);
  if (!read.ok()) page.Clear();
  return page;
}

// Every line of a page as its cell texts joined by "|".
inline QStringList lineTexts(const ReportPage &page) {
  QStringList lines;
  for (const auto &line : page.Lines) {
    QStringList cells;
    for (const auto &cell : line->Cells) cells << cell->CellText();
    lines << cells.join('|');
  }
  return lines;
}

inline QList<QStringList> allPageTexts(const TReportRunTime &rt) {
  QList<QStringList> pages;
  for (int n = 1; n <= rt.PageStreams().size(); ++n) pages << lineTexts(storedPage(rt, n));
  return pages;
}

// Both passes, as printing runs them; the page count.
inline int buildBothPasses(TReportRunTime &rt) {
  const int count = rt.Paginate(false, 0);
  rt.Paginate(true, count);
  return count;
}

}  // namespace qz::report::test
