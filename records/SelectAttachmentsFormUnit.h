#pragma once
// The documents and pictures of one owner, an archive or an item: the rows of one of the four
// attachment tables whose owner key is that of the current row of the opener's data set, with
// the stored files of the DataFile store behind them. From here a user adds and edits one
// attachment in its editor, deletes one, opens or exports one, adds, exports or deletes many at
// once under the progress window, and steps through the opener's rows.
//
// The four windows are one design; what tells them apart is the Design record below. Report
// templates and tests find each by its class name without the leading T, and its query as
// "Query".
#include <QPointer>
#include <memory>

#include "library/ArchiveRecords.h"
#include "shell/QZAppPopFormUnit.h"

class TQZ3DLabel;
class TQZThread;

class TSelectAttachmentsForm : public TQZAppPopForm {
  Q_OBJECT

 public:
  // What differs between the four windows.
  struct Design {
    const char *FormName;  // the window's object name
    QString Table;
    bool Pictures;
    bool OfItems;            // the owner is an item (else an archive)
    QString CaptionTail;     // an item window's caption follows DetailKindName
    QString LayoutFormName;  // FORM_NAME of the stored grid layout
    QString LayoutTable;
    bool LayoutKeepsOrder;
    QString OrderCaption;  // the item document window shows its order under the column's name
  };
  static const Design &MasterFiles();
  static const Design &MasterPictures();
  static const Design &DetailFiles();
  static const Design &DetailPictures();

  TSelectAttachmentsForm(const Design &design, QWidget *owner);
  ~TSelectAttachmentsForm() override;

  TQZ3DLabel *Label240;  // the owner, centred in the strip above the grid
  TBitBtn *button1_first;
  TBitBtn *button1_prior;
  TBitBtn *button1_next;
  TBitBtn *button1_last;
  TQZThread *QZThread;  // the progress window of the batch operations

  // --- set by the opener before showing
  // The opener's data set: its current row is the owner whose attachments are listed. The
  // named fields MasterDataSet and DetailDataSet of the four windows are this one.
  QPointer<TDataSet> OwnerDataSet;
  // Opens the window read-only, as the record views and query windows do: add, edit and
  // delete off (with the print right) and the query out of cached updates.
  void MakeReadOnly();

  const Design &WindowDesign() const { return design_; }
  // Shows a list modally on its opener's current owner (the browser's archives or the item
  // list's items); of the list's rights only Add is the opener's. Item lists stand 460 high.
  template <class List>
  static void ShowOn(TDataSet *owners, bool addRight) {
    std::unique_ptr<TSelectAttachmentsForm> list(TForm::Create<List>(nullptr));
    list->ShowModalOn(owners, addRight);
  }
  void ShowModalOn(TDataSet *owners, bool addRight);
  const qz::archiverecords::AttachmentTable &Table() const { return *table_; }
  // True while a batch operation runs: the window's own commands are off and it stays open.
  bool BatchRunning() const { return batchRunning_; }

  void FormShow() override;
  void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
  void FormCloseQuery(bool &canClose) override;
  // Heads the list with the owner and reads the owner's attachments again, in their order.
  void LoadAttachments();

  void button_addClick(QObject *sender) override;
  void button_editClick(QObject *sender) override;
  void button_deleteClick(QObject *sender) override;
  void button_saveClick(QObject *sender) override;
  void button_findClick(QObject *sender);
  // The current attachment opened with the desktop's handler (a picture in the viewer), or
  // exported to a path the user chooses.
  void BrowseOrExport();
  // The three batch operations; each refuses or ends with its message.
  void BatchAdd();
  void BatchExport();
  void BatchDelete();
  void button1_firstClick(QObject *sender);
  void button1_priorClick(QObject *sender);
  void button1_nextClick(QObject *sender);
  void button1_lastClick(QObject *sender);
  // A right-button press offers to restore the grid's default layout.
  void DBGridMouseDown(Qt::MouseButton button);
  // The owner key of every row appended, by the editor or by the batch add.
  void QueryAfterInsert(TDataSet *dataSet);
  // Before every delete of a row: whether its stored file goes with it. The file goes only
  // once the row's delete has succeeded (QueryAfterDelete).
  void QueryBeforeDelete(TDataSet *dataSet);
  void QueryAfterDelete(TDataSet *dataSet);

 protected:
  void FormCreate() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QString ownerValue(const QString &fieldName) const;
  QString ownerKey() const;
  QString ownerCaption(const QString &fieldName) const;
  void placeCaption();
  void syncBatchButton();
  void openEditor(bool adding);
  // Opening: the stored file copied into the user's own temporary folder under its title.
  bool copyForOpening(const QString &recordId, const QString &title, QString &copy);
  // Runs a batch operation with the window's own commands off.
  template <class Batch>
  void runBatch(Batch batch);

  const Design &design_;
  const qz::archiverecords::AttachmentTable *table_;
  bool batchRunning_ = false;
  // The stored file that the delete under way removes once the row is gone.
  QString fileToRemove_;
};

class TSelectArchivesMasterFileForm : public TSelectAttachmentsForm {
  Q_OBJECT

 public:
  explicit TSelectArchivesMasterFileForm(QWidget *owner = nullptr)
      : TSelectAttachmentsForm(MasterFiles(), owner), MasterDataSet(OwnerDataSet) {}
  QPointer<TDataSet> &MasterDataSet;
  void ReloadAttachmentsOfMaster() { LoadAttachments(); }
  void BrowseOrExportAttachment() { BrowseOrExport(); }
};

class TSelectArchiveMasterPictureForm : public TSelectAttachmentsForm {
  Q_OBJECT

 public:
  explicit TSelectArchiveMasterPictureForm(QWidget *owner = nullptr)
      : TSelectAttachmentsForm(MasterPictures(), owner), MasterDataSet(OwnerDataSet) {}
  QPointer<TDataSet> &MasterDataSet;
  void ReloadAttachmentsOfMaster() { LoadAttachments(); }
  void BrowseOrExportAttachment() { BrowseOrExport(); }
};

class TSelectArchivesDetailFileForm : public TSelectAttachmentsForm {
  Q_OBJECT

 public:
  explicit TSelectArchivesDetailFileForm(QWidget *owner = nullptr)
      : TSelectAttachmentsForm(DetailFiles(), owner), DetailDataSet(OwnerDataSet) {}
  QPointer<TDataSet> &DetailDataSet;
  void LoadDocumentsOfCurrentRecord() { LoadAttachments(); }
  void OpenOrExportDocument() { BrowseOrExport(); }
};

class TSelectArchiveDetailPictureForm : public TSelectAttachmentsForm {
  Q_OBJECT

 public:
  explicit TSelectArchiveDetailPictureForm(QWidget *owner = nullptr)
      : TSelectAttachmentsForm(DetailPictures(), owner), DetailDataSet(OwnerDataSet) {}
  QPointer<TDataSet> &DetailDataSet;
  void LoadPictures() { LoadAttachments(); }
  void ExportOrBrowsePicture() { BrowseOrExport(); }
};
