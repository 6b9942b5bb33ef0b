#pragma once
// "报表设置": the window in which users draw report templates on the grid control and keep them
// as files, as blobs of a template table and as rows of the template catalogue. It opens
// maximised and modal, created by the template chooser ("新增报表" and "修改报表"), by the
// report preview ("修改模板") and by the run time's edit request.
//
// Calling order: create it, set the inputs, optionally open a template (OpenStoredTemplate,
// OpenTemplateFile or OpenTemplateStream), ShowModal, free it.
#include <QPointer>
#include <QString>
#include <optional>

#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Forms.h"
#include "reports/LogFont.h"

class QAction;
class QActionGroup;
class QComboBox;
class QIODevice;
class QLabel;
class QListWidget;
class QMenuBar;
class QScrollArea;
class QStatusBar;
class QToolButton;
class QWidget;
class TDataSet;
class TQZQuery;
class TReportCell;
class TQuery;
class TReportControl;
class TReportRunTime;
class TUpdateSQL;

class TReportDesignForm : public TForm {
  Q_OBJECT

 public:
  // Ready for its inputs when constructed: the creation steps have run (the program's template
  // parameter is open when there was one).
  explicit TReportDesignForm(QWidget *owner = nullptr);
  ~TReportDesignForm() override;

  // ---- Inputs, set by the opener before showing.
  TPrintFieldsArray PrintFields;
  QString DatabaseName;
  QString PrintIndex;
  QString PrintType;  // "M" or "MD"
  QString TemplateFolder;
  QString TemplateDataTable;
  QString PrintId;
  QString MasterDataSetSpec;  // "M,ArchiveForm.Query"
  QString DetailDataSetSpec;  // "D,SelectArchivesDetailForm.Query"
  QString CompanyNameText;
  QPointer<TDataSet> PreviewDataSet;
  // Handed on unchanged to the catalogue window.
  QString TodayText;
  QString ImeName;
  QString UserName;
  TColor BrowseColor = 14875896;
  TColor FocusColor = 0;
  TColor EditColor = 16777215;
  TSqlType SqlType = urStandard;

  // ---- State.
  bool FileMode = false;
  bool StreamMode = false;
  bool CatalogueBound = false;
  QString FileName;
  QString TemplateTitle;
  QIODevice *TemplateStream = nullptr;  // not owned
  int Zoom = 100;
  bool Saved = true;

  // ---- Components.
  QMenuBar *MainMenu;
  QAction *ActionOpen;         // 打开(&O), Ctrl+O
  QAction *ActionClose;        // 关闭(&C)
  QAction *ActionSave;         // 保存, F2
  QAction *ActionSaveAs;       // 另存为(&S), Ctrl+S
  QAction *ActionPageSetup;    // 报表属性设置(&M)
  QAction *ActionExit;         // 退出(&X), Alt+F4
  QAction *ActionNewTable;     // 新建表格(&N), Ctrl+N
  QAction *ActionInsertLine;   // 插入行(&I)
  QAction *ActionAddLine;      // 添加行(&A)
  QAction *ActionDeleteLine;   // 删除行(&D)
  QAction *ActionInsertCell;   // 插入单元格
  QAction *ActionAddCell;      // 添加单元格
  QAction *ActionDeleteCell;   // 删除单元格
  QAction *ActionCombineCell;  // 合并单元格(&C)
  QAction *ActionVSplitCell;   // 纵向拆分单元格
  QAction *ActionSplitCell;    // 拆分单元格(&L); its tool button is hidden
  QAction *ActionBorder;       // 边框线
  QAction *ActionDiagonal;     // 斜线
  QAction *ActionFont;         // 字体...
  QAction *ActionColor;        // 颜色...
  QAction *ActionPreview;      // 打印预览 (the report preview disables it)
  QAction *ActionPrint;        // 打印
  QAction *ActionFit;          // 宿放为窗口大小
  QAction *ActionZoomIn;
  QAction *ActionZoomOut;
  QAction *ActionLoadPicture;   // 填图片
  QAction *ActionClearPicture;  // 清图片
  QComboBox *FontBox;
  QComboBox *SizeBox;
  QToolButton *BoldButton;
  QToolButton *ItalicButton;
  QToolButton *UnderlineButton;
  QToolButton *AlignLeftButton;
  QToolButton *AlignCenterButton;
  QToolButton *AlignRightButton;
  QToolButton *AlignTopButton;
  QToolButton *AlignMiddleButton;
  QToolButton *AlignBottomButton;
  QComboBox *FormatBox;          // "数值格式:"
  QComboBox *VariableBox;        // "变量与函数"
  QListWidget *MasterFieldList;  // "主表数据 字段"
  QListWidget *DetailFieldList;  // "从表数据 字段"
  QToolButton *MasterInsertButton;
  QToolButton *DetailInsertButton;
  QStatusBar *StatusBar1;
  QScrollArea *ScrollBox1;
  TReportControl *ReportControl1;
  // The catalogue query, its update texts, its check and automatic id.
  TQZQuery *Query;
  TUpdateSQL *UpdateSQL1;
  TCheckDataArray CheckData;
  TInsertDataArray InsertData;
  // The template-blob query (live).
  TQuery *QyPrintFile;
  TReportRunTime *ReportRunTime1;

  // ---- Operations.
  // Opens a template file. A file the template reader refuses shows "格式不正确" and leaves
  // the window as it was (false); a file that cannot be opened raises EFOpenError.
  bool OpenTemplateFile(const QString &path);
  // Opens the preview's stream (not owned; written back by "保存").
  bool OpenTemplateStream(QIODevice *stream);
  // Opens the template of PrintId from the template folder or the template table.
  void OpenStoredTemplate();
  // Saves where the state says; false when it cannot.
  bool SaveTemplate();
  void UpdateOldies(const QString &path);
  void FitToWindow();
  // Places the page in the scroll box.
  void PlacePage();

  // ---- Commands.
  void OpenClick();
  void CloseTemplateClick();
  void SaveClick();
  void SaveAsClick();
  void PageSetupClick();
  void ExitClick();
  void NewTableClick();
  void InsertLineClick();
  void AddLineClick();
  void DeleteLineClick();
  void InsertCellClick();
  void AddCellClick();
  void DeleteCellClick();
  void CombineCellClick();
  void VSplitCellClick();
  void SplitCellClick();
  void BorderClick();
  void DiagonalClick();
  void FontClick();
  void ColorClick();
  void PreviewClick();
  void PrintClick();
  void FitClick();
  void ZoomInClick();
  void ZoomOutClick();
  void LoadPictureClick();
  void ClearPictureClick();
  // The font box, the size box and the style buttons.
  void ToolFontChange();
  // An alignment button was pressed.
  void AlignClick(QToolButton *button);
  void FormatSelect(int index);
  void VariableSelect(int index);
  void MasterInsertClick();
  void DetailInsertClick();

  // The font the tool rows describe: the font box's face, the size box's size (9 when it is no
  // positive number), and the style buttons.
  LogFont ToolFont() const;
  // The alignment the buttons give: 0 to 2 for the button down, 3 for a group never pressed.
  int HorzAlign() const { return horzAlign_; }
  int VertAlign() const { return vertAlign_; }

  // The template file the program was started with, opened by every designer when it is
  // created; tests put a path (or nothing) in its place.
  static QString StartTemplateFile();
  static void SetStartTemplateFile(const std::optional<QString> &path);

 protected:
  void FormCreate() override;
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void buildMenus();
  QWidget *buildFileTools();
  QWidget *buildCellTools();
  QWidget *buildFieldPanel();
  QAction *command(const QString &menuCaption, const QString &hint,
                   void (TReportDesignForm::*run)());
  void FormShow();
  // After a command that changed the template.
  void changed() { Saved = false; }
  // The warning box of the designer.
  void warn(const QString &text, const QString &caption);
  TReportCell *currentCell() const;
  void applyToolFontToSelection();
  void setScaleAndPlace();
  void insertField(QListWidget *list, const QString &open, const QString &close);
  bool loadStoredFromTable(const QString &printId);
  bool writeBlob();
  void saveAsToDatabase();
  void saveAsToFile();
  bool postCatalogueTitle(const QString &title);
  void printOrPreview(bool preview);
  void QueryAfterInsert(TDataSet *dataSet);
  void QueryBeforePost(TDataSet *dataSet);

  int horzAlign_ = 3;
  int vertAlign_ = 3;
  quint32 fontColor_ = 0;
};

// Makes the run time's edit request and the report preview's "修改模板" open this designer.
void InstallReportDesigner();
