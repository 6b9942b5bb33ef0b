#pragma once
// The master record editor "档案资料录入编辑窗口": the modal window in which one archive is
// added, edited, copied, given another category or looked at. It owns no data set: it works on
// the archive browser's list query (EditDataSet), so every append, post and move shows in the
// browser's grid at once, and it writes the scopes of the archive number into the browser's own
// check and insert arrays, where they stay for later saves. Its field panel is laid out from the
// field definitions by TFieldSlotLayout.
#include <QPointer>
#include <QString>
#include <functional>

#include "library/QZFun.h"
#include "records/RecordEditorForm.h"

class QLabel;
class TQZPanel;
class TSelectArchivesTypeForm;

class TEditArchivesForm : public TRecordEditorForm {
  Q_OBJECT

 public:
  explicit TEditArchivesForm(QWidget *owner = nullptr);
  ~TEditArchivesForm() override;

  // --- components ------------------------------------------------------------------------------
  QFrame *Panel4;  // the title strip
  TQZPanel *QZPanel1;
  QLabel *Label24;  // the banner: the category's path
  TBitBtn *Button_Type;

  // --- what the browser sets before showing it ------------------------------------------------
  // Besides FieldDefinitions, CheckData, StartAdding and StartEditing: the browser's very insert
  // array (shared, not copied); the window's own empty one until set.
  TInsertDataArray *InsertData;
  QString CurrentTypeId = QStringLiteral("G001");
  QString CurrentTypeName;
  bool AutoArchiveId = false;
  // The browser's category chooser, which outlives the window.
  QPointer<TSelectArchivesTypeForm> TypeChooser;
  // The browser's delete of its current archive with everything the archive owns; without it
  // the plain delete of the list.
  std::function<void()> DeleteArchive;

  // --- handlers --------------------------------------------------------------------------------
  void FormShow() override;
  void Button_addClick(QObject *sender) override;
  void button_editClick(QObject *sender) override;
  void button_deleteClick(QObject *sender) override;
  void button_saveClick(QObject *sender) override;
  void button1_firstClick(QObject *sender) override;
  void button1_priorClick(QObject *sender) override;
  void button1_nextClick(QObject *sender) override;
  void button1_lastClick(QObject *sender) override;
  void Button_TypeClick(QObject *sender);
  void Button_CopyClick(QObject *sender);
  void DSStateChange(QObject *sender) override;

  // --- operations ------------------------------------------------------------------------------
  // The scope of every repeat question (the check entries between the first and the last).
  void SetCheckScope(const QString &scope);
  // The scopes of the archive number for a category, as the numbering mode asks; false (after
  // "错误的档案类别") when the mode needs a category and there is none.
  bool SetNumberScope(const QString &typeId);
  // The banner's text: the path of the category.
  void ShowTypePath(const QString &typeId);

 private:
  // The category of the current row; '' without one.
  QString rowTypeId() const;
  TInsertDataArray ownInsertData_;
};
