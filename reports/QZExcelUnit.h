#pragma once
// The export of a listed dataset into a new workbook: an optional header, a title row of the
// column captions (after a "序号" column of running numbers when `ID` is set), one row per
// record and an optional footer. The workbook is written as an .xlsx file in the program's own
// folder of the current user inside the session's temporary folder, named after the report (with
// "(2)", "(3)" … when an earlier export keeps that name), and handed to the desktop's spreadsheet
// program, which shows it as the spreadsheet application showed its unsaved workbook.
#include <QObject>
#include <QPointer>
#include <QString>

#include "library/QZFun.h"

class TDataSet;

class TQZExcel : public QObject {
  Q_OBJECT

 public:
  explicit TQZExcel(QObject *owner = nullptr);

  // The dataset to export; it must be open.
  QPointer<TDataSet> DataSet;
  // The name of the worksheet (and of the file); required.
  QString ReportName;
  // A leading "序号" column with running numbers.
  bool ID = false;
  // Where the workbook is written; when empty, the current user's own folder inside the session's
  // temporary folder (qz::files::privateFolder).
  QString OutputFolder;

  // Columns (Name = field, Caption = title), header lines and footer lines (Name = text,
  // Caption = its label); a header or footer entry without a text is skipped.
  void ExportToExcel(const TExcelFieldArray &fields, const TExcelFieldArray &headerLines,
                     const TExcelFieldArray &footerLines);

  // The workbook of the last export ('' before the first, or when none was written).
  QString LastFileName() const { return lastFileName_; }

  // Whether a value gets the text format: longer than 10 GBK bytes, or 9 or 10 bytes without a
  // point, so that the spreadsheet neither rounds nor reformats long numbers.
  static bool NeedsTextFormat(const QString &value);
  static QString startFailureMessage();
  static QString fillFailureMessage();
  // Where a workbook that no program could show was written.
  static QString writtenToMessage(const QString &path);

 private:
  // '' when the folder cannot be made or used.
  QString workbookPath() const;

  QString lastFileName_;
};
