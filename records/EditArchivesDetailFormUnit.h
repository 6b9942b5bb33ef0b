#pragma once
// The item editor (DetailKindName + "录入编辑窗口"): the modal window in which one item of an
// archive is added, edited, copied, deleted or looked at. It works on the item list's query
// (EditDataSet), so every change shows in the list at once; the item belongs to the list's
// archive (MasterRecordId), and its number must be unique within that archive only. Its field
// panel is laid out from the item definitions by TFieldSlotLayout on the DETAIL_ columns.
#include <QString>
#include <functional>

#include "records/RecordEditorForm.h"

class TEditArchivesDetailForm : public TRecordEditorForm {
  Q_OBJECT

 public:
  explicit TEditArchivesDetailForm(QWidget *owner = nullptr);
  ~TEditArchivesDetailForm() override;

  // --- what the item list sets before showing it ----------------------------------------------
  // Besides FieldDefinitions, CheckData (entry 0 the item number within the archive), StartAdding
  // and StartEditing: the archive whose items these are, and the setting "档案明细编号".
  QString MasterRecordId;
  bool AutoDetailArchiveId = false;
  // The list's delete of the current item, with its documents and pictures; the query's own
  // delete when none is given.
  std::function<void()> DeleteItem;

  // --- handlers --------------------------------------------------------------------------------
  void FormShow() override;
  void Button_addClick(QObject *sender) override;
  void button_editClick(QObject *sender) override;
  void button_deleteClick(QObject *sender) override;
  void button_saveClick(QObject *sender) override;
  void Button_CopyClick(QObject *sender);

 protected:
  void FormCreate() override;
};
