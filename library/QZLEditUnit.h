#pragma once
// The edits with a caption label inside their right edge: a short text (`ButtonCaption`) in its
// own font and colour, with no action. Colours, kinds, read-only state and OnSelect are those
// of the edits with a button; the key filter also knows times, and entry leaves the input
// method alone.
#include <QLabel>

#include "library/QZEditUnit.h"

class TQZLCustomComboEdit : public ComboEditBase {
  Q_OBJECT

 public:
  explicit TQZLCustomComboEdit(QWidget *parent = nullptr);

  QString ButtonCaption() const;
  // Also puts the label at top 2.
  void SetButtonCaption(const QString &caption);
  QFont ButtonFont() const;
  void SetButtonFont(const QFont &font);
  TColor ButtonColor() const { return buttonColor_; }
  void SetButtonColor(TColor color);
  QString ButtonHint() const;
  void SetButtonHint(const QString &hint);
  int ButtonWidth() const;
  void SetButtonWidth(int width);
  QLabel *Label() const { return label_; }

 protected:
  int elementWidth() const override;
  void placeElement(int height) override;
  void DoEnter() override;
  void KeyPress(QChar &key) override;

 private:
  QLabel *label_ = nullptr;
  TColor buttonColor_;
};

class TQZLComboEdit : public TQZLCustomComboEdit {
  Q_OBJECT

 public:
  using TQZLCustomComboEdit::TQZLCustomComboEdit;
};

// The caption-label edit bound to one field, as TQZDBComboEdit is.
class TQZLDBComboEdit : public TQZLCustomComboEdit {
  Q_OBJECT
  Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)

 public:
  explicit TQZLDBComboEdit(QWidget *parent = nullptr);
  ~TQZLDBComboEdit() override;

  TDataSource *DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TDataSource *source) { binding_.SetDataSource(source); }
  QString DataField() const { return binding_.DataField(); }
  void SetDataField(const QString &name) { binding_.SetDataField(name); }
  TField *Field() const { return binding_.Field(); }
  TControlFieldLink &DataLink() { return binding_.Link; }
  bool GetReadOnly() const override { return binding_.Link.ReadOnly; }
  void SetReadOnly(bool readOnly) override { binding_.Link.SetReadOnly(readOnly); }

  bool EditCanModify() override { return binding_.Link.Edit(); }
  void Reset() override { binding_.reset(); }

 protected:
  void CMEnter() override;
  void CMExit() override;
  void KeyDown(int &key, Qt::KeyboardModifiers shift) override;
  void KeyPress(QChar &key) override;
  void Change() override;
  bool beforePasteOrCut() override;

 private:
  EditFieldBinding binding_;
};
