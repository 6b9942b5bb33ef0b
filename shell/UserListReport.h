#pragma once
// The user list "用户列表" that the users window prints: A4 portrait, 38 rows a page under the
// column captions, the title on every page, and a page footer "第:n页 共:N页 打印日期:…". The
// rows are read once (the first pass counts the pages, so that every footer carries the total);
// pages are painted on any paint device. The password never appears in it.
#include <QDate>
#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include "library/QZFun.h"

class QPainter;
class TDataSet;

class TUserListReport {
 public:
  struct Column {
    QString FieldName;
    QString Caption;
    double WidthMm;
  };

  static constexpr int RowsPerPage = 38;
  // The detail columns and their header captions, left to right.
  static const QList<Column> &Columns();
  // The columns the preview's spreadsheet export writes (field name and caption).
  static TExcelFieldArray ExportColumns();

  QString Title = QStringLiteral("用户列表");
  // The fonts by the session's language: "宋体" 10 points for GB, else 新細明體 11; the title
  // is 16 points.
  QFont DetailFont;
  QFont TitleFont;
  QDate PrintDate;
  QPageLayout PageLayout;

  TUserListReport();

  // Reads every row of the dataset (from its first row; its position is kept) and counts the
  // pages.
  void Prepare(TDataSet *dataSet);
  bool Prepared() const { return prepared_; }
  int RowCount() const { return int(rows_.size()); }
  const QStringList &Row(int index) const { return rows_[index]; }
  // At least one page, also without rows.
  int PageCount() const;
  // The rows of a page (1-based): indexes into the rows.
  int FirstRowOfPage(int page) const { return (page - 1) * RowsPerPage; }
  int RowsOnPage(int page) const;
  // The footer's three texts for a page.
  QStringList PageFooter(int page) const;

  // Paints one page (1-based) into the painter's device, scaled to `pageRect` (device units).
  void PaintPage(QPainter &painter, const QRectF &pageRect, int page) const;

 private:
  QList<QStringList> rows_;
  bool prepared_ = false;
};
