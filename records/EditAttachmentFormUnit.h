#pragma once
// The editors of one document or picture of an attachment list, "档案电子文档保存窗口" and
// "档案图片保存窗口": they work on the list's own query, so that the list's automatic values,
// owner key and delete handler apply to every row they add, edit or delete. Their own work is
// the file of the row: the chosen file is copied into the DataFile store under the row's record
// id and its name becomes the row's title. One design; the picture editor differs in its
// caption, size, words, file filter and accepted extensions.
#include <QLabel>

#include "library/QZEditUnit.h"
#include "shell/QZBasePopEditShowFormUnit.h"

class TEditAttachmentForm : public TQZBasePopEditShowForm {
  Q_OBJECT

 public:
  TEditAttachmentForm(bool pictures, QWidget *owner);

  QLabel *Label1;                  // "文件名称" / "图片名称"
  QLabel *Label2;                  // "备注"
  QLabel *Label3;                  // "序号"
  TQZDBComboEdit *QZDBComboEdit1;  // the title, never typed: its button chooses the file
  TQZDBEdit *QZDBEdit2;            // NOTE
  TQZDBEdit *QZDBEdit1;            // the order

  // --- set by the list before showing: the editor starts a new row, or edits the current one.
  bool StartAdding = false;
  bool StartEditing = false;

  bool Pictures() const { return pictures_; }
  QString IdColumn() const;
  QString TitleColumn() const;
  QString OrderColumn() const;

  void FormShow() override;
  void button_editClick(QObject *sender) override;
  void button_saveClick(QObject *sender) override;
  void QZDBComboEdit1ButtonClick(QObject *sender);
  // The file of the row: the replace question, the early post of a new row, the file dialog,
  // the store folder and the copy. Does nothing unless the row is being added or edited.
  void ChooseFileOfRow();

 protected:
  void FormCreate() override;

 private:
  bool editing() const;
  // A new row about to be written takes a record id that no row and no stored file has.
  void takeFreeRecordId();
  void placeBoxes();

  bool pictures_;
};

class TEditArchivesFileForm : public TEditAttachmentForm {
  Q_OBJECT

 public:
  explicit TEditArchivesFileForm(QWidget *owner = nullptr) : TEditAttachmentForm(false, owner) {}
  void StoreDocumentFile() { ChooseFileOfRow(); }
};

class TEditArchivePictureForm : public TEditAttachmentForm {
  Q_OBJECT

 public:
  explicit TEditArchivePictureForm(QWidget *owner = nullptr) : TEditAttachmentForm(true, owner) {}
  void ChoosePictureFile() { ChooseFileOfRow(); }
};
