#pragma once
// The print preview window "打印预览窗口" of the fixed lists: the prepared pages of a report in
// the preview control, with zoom, page navigation, printing and, where the caller offers it,
// the export of the listed dataset to a workbook. The caller creates it, sets CurrentPrevForm,
// fills it, hands the report's printer object to OwnQRPre and shows it without waiting; the
// window frees itself when it is closed.
#include <QPointer>

#include "library/QZFun.h"
#include "platform/print/QRPreview.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"
#include "reports/QZExcelUnit.h"

class QAction;
class QMenu;
class QStatusBar;

class TPrevForm : public TForm {
  Q_OBJECT

 public:
  explicit TPrevForm(QWidget *owner = nullptr);

  TToolBar *ToolBar1;
  TToolButton *Button_Zoom;   // 按1:1显示
  TToolButton *Button_Whole;  // 整页显示
  TToolButton *Button_First;  // 第一页
  TToolButton *Button_Prior;  // 前一页
  TToolButton *Button_Next;   // 下一页
  TToolButton *Button_Last;   // 末一页
  TToolButton *Button_Print;  // F11 打印
  TToolButton *Button_Excel;  // 导到Excel, hidden unless the caller offers the export
  TToolButton *Button_Close;  // F4 关闭
  TQRPreview *OwnQRPre;
  QMenu *PopupMenu1;
  QAction *N_PrinterSetup;  // 打印机设定 Ctrl+P: the printer choice
  QAction *N_ZoomIn;        // 放大 Ctrl+Up
  QAction *N_ZoomOut;       // 缩小 Ctrl+Down
  QStatusBar *StatusBar1;
  TQZExcel *QZExcel;

  // The export's columns (field name, caption), header and footer lines.
  TExcelFieldArray ExcelFields;
  TExcelFieldArray ExcelHeaderLines;
  TExcelFieldArray ExcelFooterLines;
  // The export begins with a "序号" column of running numbers.
  bool ExcelRowNumbers = false;

  void OwnQRPrePageAvailable(TQRPreview *sender);
  void Button_ZoomClick(QObject *sender);
  void Button_WholeClick(QObject *sender);
  void Button_FirstClick(QObject *sender);
  void Button_PriorClick(QObject *sender);
  void Button_NextClick(QObject *sender);
  void Button_LastClick(QObject *sender);
  void Button_PrintClick(QObject *sender);
  void Button_ExcelClick(QObject *sender);
  void Button_CloseClick(QObject *sender);
  void N_PrinterSetupClick();
  void N_ZoomInClick();
  void N_ZoomOutClick();

  // The status bar's one text.
  QString StatusText() const;

  void setVisible(bool visible) override;

 protected:
  void FormCreate() override;
  void FormClose(TCloseAction &action) override;
  void FormActivate() override;

 private:
  void showPagePosition();
  void pressIfEnabled(TToolButton *button);

  bool printerChecked_ = false;
};

// The preview window created last; every caller sets it right after creating one.
extern QPointer<TPrevForm> CurrentPrevForm;

// Makes the shell's fixed lists (OpenListPreview) open their pages in this window, as every
// caller of the window does: created, named CurrentPrevForm, the export offered when the list
// gives a dataset, the pages handed to OwnQRPre, shown without waiting and brought to the front.
void InstallListPreview();
