#pragma once
// What the two record editors share: the archive editor "档案资料录入编辑窗口" and the item
// editor (DetailKindName + "录入编辑窗口") work on the query of the window that opened them
// (EditDataSet), lay out their field panel from the definition rows with TFieldSlotLayout, and
// have the same copy, date pickers, pick lists, number check and hidden check button. What
// tells them apart (the columns' prefix, the ids, the sizes and places) is a RecordEditorLevel.
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>

#include "library/QZFun.h"
#include "records/FieldSlotLayout.h"
#include "shell/QZBasePopEditShowFormUnit.h"

struct RecordEditorLevel {
  QString Prefix;          // '' archives, "DETAIL_" items
  QString RecordIdColumn;  // ARCHIVE_RECORD_ID, DETAIL_RECORD_ID
  QString NumberColumn;    // ARCHIVE_ID, DETAIL_ARCHIVE_ID
  QString NumberCaption;   // the number's display name while the definitions give none
  int PanelHeight = 0;     // the field panel, 807 wide
  int ClientHeight = 0;    // the window, 807 wide
  QRect CopyButton;
  int FirstButtonLeft = 0;  // the lower row of ten buttons, 76 apart
};

class TRecordEditorForm : public TQZBasePopEditShowForm {
  Q_OBJECT

 public:
  TRecordEditorForm(const RecordEditorLevel &level, QWidget *owner = nullptr);
  ~TRecordEditorForm() override;

  // --- components ------------------------------------------------------------------------------
  TBitBtn *Button_Copy;
  // The labels and controls of Panel1 (Label1 to Label21, QZDBEdit41, ...).
  FieldSlotControls Slots;
  TQZDBEdit *QZDBEdit41;  // the number

  // --- what the opener sets before showing it -------------------------------------------------
  // The opener's open definition rows, in FIELD_ORDER order.
  QPointer<TDataSet> FieldDefinitions;
  // The opener's very check array (shared, not copied); the window's own empty one until set.
  TCheckDataArray *CheckData;
  bool StartAdding = false;
  bool StartEditing = false;

  // --- the layout ------------------------------------------------------------------------------
  TFieldSlotLayout &Layout() { return *layout_; }
  void BuildFieldLayout() { layout_->BuildFieldLayout(FieldDefinitions); }

  // --- handlers --------------------------------------------------------------------------------
  void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
  virtual void DSStateChange(QObject *sender);
  // The date controls of DATE_FIELD1-4: the button, and Enter (`stay` keeps the focus there).
  void DateFieldButtonClick(int number);
  void DateFieldSelect(int number, bool &stay);
  // The lookup controls of TEXT_FIELD1-12: the button, and Enter.
  void TextFieldButtonClick(int number);
  void TextFieldSelect(int number, bool &stay);

  // --- operations ------------------------------------------------------------------------------
  // Shows the pick list of TEXT_FIELDn; a chosen value lands in the row. True when the focus is
  // to stay in the control (the list was not confirmed).
  bool PickTextFieldValue(int number);
  // The display name of a column of the level, or `fallback` when the definitions gave none.
  QString FieldCaption(const QString &column, const QString &fallback) const;

 protected:
  void FormCreate() override;
  bool editingOrInserting() const;
  // Tab goes from `first` (when given) to the copy button and on along the lower row.
  void chainButtons(QWidget *first);
  // The window over the main window, at top 50.
  void placeAtTop();
  // Tab goes from the last field to `next`.
  void chainFieldsTo(QWidget *next);
  // Runs the add or edit handler when the opener asked for it.
  void startAsAsked();
  // "必须输入" + the column's display name when the control holds no text (its focus then goes
  // there when it can take it); false after the prompt.
  bool requireEntered(TQZDBEdit *control, const QString &column, const QString &fallback);
  // A copy of the current row appended: a new record id, the stamps of its own append, the
  // number drawn anew when `newNumber`, and every other column from the source.
  void appendCopyOfCurrentRow(bool newNumber);

  const RecordEditorLevel level_;

 private:
  void placeButtons();
  TCheckDataArray ownCheckData_;
  std::unique_ptr<TFieldSlotLayout> layout_;
};
