#pragma once
// The items of one archive (DetailKindName + "显示窗口"): the rows of QZ_ARCHIVE_DETAIL_TABLE of
// the opener's current archive, in the columns of the item field definitions, added, edited and
// looked at in the item editor on this window's own query, deleted one by one or all together
// with their documents and pictures, printed with master-detail templates, imported from a
// workbook, and followed through the opener's archives with four navigation buttons. An
// administrator changes the item field definitions from here ("设置"), and the list is built
// anew from them.
//
// Report templates find the items as "D,SelectArchivesDetailForm.Query": the window is named
// "SelectArchivesDetailForm" and its query "Query".
#include <QAbstractButton>
#include <QPointer>
#include <QStringList>
#include <exception>

#include "reports/PrintDoor.h"
#include "shell/QZAppPopFormUnit.h"

class TFindFormDialog;
class TQZ3DLabel;

class TSelectArchivesDetailForm : public TQZAppPopForm {
  Q_OBJECT

 public:
  explicit TSelectArchivesDetailForm(QWidget *owner = nullptr);
  ~TSelectArchivesDetailForm() override;

  // --- components ------------------------------------------------------------------------------
  TQZ3DLabel *Label240;  // the archive, centred in the band above the grid
  QFrame *PanelShow;  // "正在处理数据......", in front of the grid while the list is rebuilt
  TBitBtn *Button_AllDelete;
  TBitBtn *button_File;
  TBitBtn *button_Picture;
  TBitBtn *button1_first;
  TBitBtn *button1_prior;
  TBitBtn *button1_next;
  TBitBtn *button1_last;
  // The item field definitions, in FIELD_ORDER order.
  TQZQuery *QyFieldName;
  TUpdateSQL *UPFieldName;
  // The workbook import's target: no rows (no item belongs to the archive id "G001").
  TQZQuery *QyInto;
  TUpdateSQL *UpdateSQL2;
  TFindFormDialog *FindFormDialog;

  // --- set by the opener before showing ---------------------------------------------------------
  // Its current row is the archive whose items are listed; moved by the navigation buttons.
  QPointer<TDataSet> MasterDataSet;
  // The browser's master-detail print field list (shared): the item print writes its fields
  // into it from entry 48 on. The window's own list until the browser hands over its own.
  TPrintFieldsArray *ArchivePrintFields;
  // The opener's button, which shows DetailKindName after the definitions window.
  QPointer<QAbstractButton> CallerButton;

  // --- the window's own -------------------------------------------------------------------------
  TPrintFieldsArray ItemPrintFields;  // 58 entries
  bool AutoDetailArchiveId = false;   // the setting "档案明细编号"
  TInsertDataArray ImportInsertData;
  QStringList SortCaptions;
  QStringList SortFields;

  // Shows the window modally; a failure of its show (the default definitions could not be
  // written) reaches the caller here, once the window is closed.
  int ShowModal();

  void FormShow() override;
  // The current archive in the caption, its items read again; the order asked once per window.
  void ReloadDetailsOfMaster();
  // Every field of Query hidden but the first; the defined columns in definition order, the
  // number, name and audit columns shown.
  void ApplyColumnOrderAndVisibility();
  void BuildDetailFieldArrays();
  // The column descriptions, print fields and sort keys built anew and handed on.
  void RebuildDetailFieldSetup();

  void button_addClick(QObject *sender) override;
  void button_editClick(QObject *sender) override;
  void button_deleteClick(QObject *sender) override;
  void button_OkClick(QObject *sender) override;
  void DBGridDblClick(QObject *sender) override;
  // A right-button press offers to restore the grid's default layout.
  void DBGridMouseDown(Qt::MouseButton button);
  void DSStateChange(QObject *sender);
  void QueryBeforeDelete(TDataSet *dataSet);
  void Button_AllDeleteClick(QObject *sender);
  void button_FileClick(QObject *sender);
  void button_PictureClick(QObject *sender);
  void Button_PrintClick(QObject *sender);
  void button_findClick(QObject *sender);
  void button1_firstClick(QObject *sender);
  void button1_priorClick(QObject *sender);
  void button1_nextClick(QObject *sender);
  void button1_lastClick(QObject *sender);

  // Deletes the current item with its documents and pictures in one transaction; their stored
  // files are removed once it is committed. Asks first unless Query->NoDeleteConfirm is set.
  // Refusals and failures end with the silent abort, the item as it was.
  void DeleteItem();

  // What the print hands to the print door; writes the item fields into ArchivePrintFields.
  qz::printdoor::PrintDoorFields PrintRequest();
  // What the workbook import is handed: the archive that receives the items and the target
  // query, opened and empty, with the focus control of the number check cleared.
  struct ImportFields {
    QString MasterRecordId;
    TQZQuery *DetailQuery = nullptr;
  };
  ImportFields ImportRequest();

 protected:
  void FormCreate() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  enum class EditorStart { Browsing, Adding, Editing };
  void openEditor(EditorStart start);
  QString masterValue(const QString &fieldName) const;
  QString masterCaption(const QString &fieldName) const;
  QString numberCaption() const;
  void placeCaption();
  void showBusy(bool busy);
  // The default definitions when there are none; a failure passes on to the opener.
  void loadFieldDefinitions();
  // The refusal of a document or picture button on an empty list; true when it may go on.
  bool mayOpenAttachments(const QString &kind);

  TPrintFieldsArray ownPrintFields_;
  // Stored files of the attachments the item being deleted takes along.
  QStringList pendingFiles_;
  std::exception_ptr showFailure_;
};
