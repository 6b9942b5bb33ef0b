#pragma once
// The way the shell's fixed lists (the user list) reach the print preview window of the
// printing subsystem, which is built above the shell: the list hands over its prepared pages
// and what the window's spreadsheet export needs, and the installed opener creates, fills and
// shows the window. The program installs the opener at start.
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "library/QZFun.h"

class QWidget;
class TDataSet;
class TQRPrinter;

struct TListPreviewRequest {
  // The window's owner; none: the application.
  QWidget *Owner = nullptr;
  // The prepared pages.
  std::shared_ptr<TQRPrinter> Printer;
  // The export is offered only with a dataset.
  QPointer<TDataSet> ExportDataSet;
  QString ReportName;  // the sheet's name
  TExcelFieldArray ExportFields;
  bool ExportRowNumbers = false;
};

// Opens the preview and answers its window, not shown modally; none when no opener is installed.
using TListPreviewOpener = std::function<QWidget *(const TListPreviewRequest &request)>;
void SetListPreviewOpener(TListPreviewOpener opener);
QWidget *OpenListPreview(const TListPreviewRequest &request);
