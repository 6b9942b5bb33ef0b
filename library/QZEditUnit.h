#pragma once
// The edit, list and combo controls every window places: a focus colour (`ColorOnFocus` while
// focused, `NormalColor` back when the focus leaves), typed keys filtered by kind (`EditType`),
// and the input method switched off for numbers and dates on entry. Also the edit with a button
// inside its right edge (TQZCustomComboEdit, TQZComboEdit) and its data-aware twin.
//
// Whoever sets a control's `Color` at run time sets `NormalColor` too: the exit puts
// `NormalColor` back. Color, NormalColor, ColorOnFocus, FocusColorChange, EditType and ImeName
// are also properties by those names, for the passes that colour a form's controls by `Tag`.
#include <QImage>
#include <QPointer>
#include <QToolButton>
#include <QVariant>
#include <functional>

#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

enum TEditTypes { etString, etInteger, etFloat, etDate, etTime, etPhone };

// Fired by the form companion when Enter is pressed in the control; a handler that sets Value
// true keeps the focus there.
using TSelectEvent = std::function<void(bool &Value)>;

// The clAqua the controls start with as their focus colour.
inline constexpr TColor DefaultColorOnFocus = 0xFFFF00;

namespace qz {

// The character that stands for a rejected key: the edit inserts nothing for it, but the key
// handlers still see it.
inline constexpr ushort RejectedKey = 15;

// The typed-key filter of the number and date kinds. `key` becomes RejectedKey when the kind
// does not accept it (for etFloat "," and "." become the decimal separator, once); a "-" for
// etInteger with `maxLength` 0 sets `maxLength` to 11. `text` and the selection are the edit's
// before the key. etString, etTime and etPhone pass every key.
void filterEditKey(TEditTypes type, QChar &key, const QString &text, int selStart, int selLength,
                   int &maxLength);
// The filter the caption-label edits add for etTime: 8, 13, "#", "$", "%", the apostrophe,
// digits and ":".
void filterTimeKey(QChar &key);
// The maximum length a kind takes on entry: etFloat 16 when there was none, etDate always 10.
int maxLengthOnEntry(TEditTypes type, int maxLength);
// Takes over the input method that types now: the name of the first installed method on the
// active layout, which is activated. False (nothing changed) without a match.
bool adoptActiveInputMethod(QString &imeName);
// Whether a kind types without an input method.
inline bool typesWithoutIme(TEditTypes type) {
  return type == etInteger || type == etFloat || type == etDate;
}

}  // namespace qz

namespace qz {
// A focus-colour control's colour: `color` while it is not focused, `focusColor` while it is.
template <class Control>
void giveColours(Control *control, TColor color, TColor focusColor) {
  control->SetColor(color);
  control->NormalColor = color;
  control->ColorOnFocus = focusColor;
}
}  // namespace qz

// The Q_PROPERTY declarations shared by the controls with a focus colour.
#define QZ_FOCUS_COLOR_PROPERTIES                  \
  Q_PROPERTY(int ColorOnFocus MEMBER ColorOnFocus) \
  Q_PROPERTY(int NormalColor MEMBER NormalColor)   \
  Q_PROPERTY(bool FocusColorChange MEMBER FocusColorChange)

#define QZ_EDIT_TYPE_PROPERTY Q_PROPERTY(int EditType READ editTypeValue WRITE setEditTypeValue)

#define QZ_EDIT_TYPE_ACCESSORS                        \
  int editTypeValue() const { return int(EditType); } \
  void setEditTypeValue(int value) { EditType = TEditTypes(value); }

class TQZEdit : public TEdit {
  Q_OBJECT
  QZ_FOCUS_COLOR_PROPERTIES
  QZ_EDIT_TYPE_PROPERTY

 public:
  explicit TQZEdit(QWidget *parent = nullptr);

  TColor ColorOnFocus = DefaultColorOnFocus;
  TEditTypes EditType = etString;
  TSelectEvent OnSelect;
  bool FocusColorChange = true;
  TColor NormalColor;
  QZ_EDIT_TYPE_ACCESSORS

 protected:
  void DoEnter() override;
  void DoExit() override;
  void KeyPress(QChar &key) override;
};

// The mask edit: always shows its focus colour and always adopts the active input method.
class TQZMEdit : public TMaskEdit {
  Q_OBJECT
  Q_PROPERTY(int ColorOnFocus MEMBER ColorOnFocus)
  Q_PROPERTY(int NormalColor MEMBER NormalColor)

 public:
  explicit TQZMEdit(QWidget *parent = nullptr);

  TColor ColorOnFocus = DefaultColorOnFocus;
  TSelectEvent OnSelect;
  TColor NormalColor;

 protected:
  void DoEnter() override;
  void DoExit() override;
};

class TQZComboBox : public TComboBox {
  Q_OBJECT
  QZ_FOCUS_COLOR_PROPERTIES
  QZ_EDIT_TYPE_PROPERTY

 public:
  explicit TQZComboBox(QWidget *parent = nullptr);

  TColor ColorOnFocus = DefaultColorOnFocus;
  TEditTypes EditType = etString;
  bool FocusColorChange = true;
  TColor NormalColor;
  QZ_EDIT_TYPE_ACCESSORS

 protected:
  void DoEnter() override;
  void DoExit() override;
  void KeyPress(QChar &key) override;
};

class TQZListBox : public TListBox {
  Q_OBJECT
  QZ_FOCUS_COLOR_PROPERTIES

 public:
  explicit TQZListBox(QWidget *parent = nullptr);

  TColor ColorOnFocus = DefaultColorOnFocus;
  bool FocusColorChange = true;
  TColor NormalColor;

 protected:
  void DoEnter() override;
  void DoExit() override;
};

// The data-aware edit: the field's own valid characters and editing come after the kind's
// filter.
class TQZDBEdit : public TDBEdit {
  Q_OBJECT
  QZ_FOCUS_COLOR_PROPERTIES
  QZ_EDIT_TYPE_PROPERTY

 public:
  explicit TQZDBEdit(QWidget *parent = nullptr);

  TColor ColorOnFocus = DefaultColorOnFocus;
  TEditTypes EditType = etString;
  TSelectEvent OnSelect;
  bool FocusColorChange = true;
  TColor NormalColor;
  QZ_EDIT_TYPE_ACCESSORS

 protected:
  void DoEnter() override;
  void DoExit() override;
  void KeyPress(QChar &key) override;
};

class TQZDBComboBox : public TDBComboBox {
  Q_OBJECT
  QZ_FOCUS_COLOR_PROPERTIES
  QZ_EDIT_TYPE_PROPERTY

 public:
  explicit TQZDBComboBox(QWidget *parent = nullptr);

  TColor ColorOnFocus = DefaultColorOnFocus;
  TEditTypes EditType = etString;
  bool FocusColorChange = true;
  TColor NormalColor;
  QZ_EDIT_TYPE_ACCESSORS

 protected:
  void DoEnter() override;
  void DoExit() override;
  void KeyPress(QChar &key) override;
};

class TQZDBLookupListBox : public TDBLookupListBox {
  Q_OBJECT
  QZ_FOCUS_COLOR_PROPERTIES

 public:
  explicit TQZDBLookupListBox(QWidget *parent = nullptr);

  TColor ColorOnFocus = DefaultColorOnFocus;
  bool FocusColorChange = true;
  TColor NormalColor;

 protected:
  void DoEnter() override;
  void DoExit() override;
};

// Always adopts the active input method on entry.
class TQZDBLookupComboBox : public TDBLookupComboBox {
  Q_OBJECT
  QZ_FOCUS_COLOR_PROPERTIES

 public:
  explicit TQZDBLookupComboBox(QWidget *parent = nullptr);

  TColor ColorOnFocus = DefaultColorOnFocus;
  bool FocusColorChange = true;
  TColor NormalColor;

 protected:
  void DoEnter() override;
  void DoExit() override;
};

// ---------------------------------------------------------------------------------------------
// Edits with an element inside their right edge: the button here, a caption label in
// QZLEditUnit. What both share lives in ComboEditBase.

enum TGlyphKind { gkCustom, gkDefault, gkDropDown, gkEllipsis };

class ComboEditBase : public TCustomMaskEdit {
  Q_OBJECT
  QZ_FOCUS_COLOR_PROPERTIES
  QZ_EDIT_TYPE_PROPERTY
  Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)

 public:
  explicit ComboEditBase(QWidget *parent = nullptr);

  TSelectEvent OnSelect;
  TColor ColorOnFocus = DefaultColorOnFocus;
  TColor NormalColor;
  bool FocusColorChange = true;
  TEditTypes EditType = etString;
  TShortCut ClickKey = 0;
  QZ_EDIT_TYPE_ACCESSORS

  // The own read-only flag; the text cannot be typed while it is set or DirectInput is off.
  // The data-aware edits publish their data link's flag instead.
  virtual bool GetReadOnly() const { return ownReadOnly_; }
  virtual void SetReadOnly(bool readOnly) { setOwnReadOnly(readOnly); }
  bool ownReadOnly() const { return ownReadOnly_; }
  void setOwnReadOnly(bool readOnly);
  bool DirectInput() const { return directInput_; }
  void SetDirectInput(bool direct);
  bool EditCanModify() override { return !ownReadOnly_; }
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool ctl3D);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  void SetColor(TColor color) override;

  virtual bool CanAcceptValue() { return true; }
  virtual void AcceptValue(const QVariant &value);
  virtual void DropDownChange() {}

  // Places the holder of the right-hand element and limits the text to the space left of it.
  void UpdateButtonBounds();
  // The lowest height at which the text still fits.
  int minimumEditHeight() const;
  QWidget *holder() const { return holder_; }

 protected:
  virtual int elementWidth() const = 0;
  virtual void placeElement(int height) = 0;
  void SetEditRect();
  void applyReadOnly();
  bool canPasteOrCut() const override { return directInput_ && !GetReadOnly(); }
  // Enter and Escape first go to the form's default and cancel buttons; Enter then ends there.
  // Returns true when the key press is over.
  bool offerEnterAndEscape(QChar &key);

  void CMEnter() override;
  void Change() override;
  void DoExit() override;
  void focusInEvent(QFocusEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  void defaultKeyHandling(QKeyEvent *event) override;

  QWidget *holder_ = nullptr;

 private:
  void updateDisabledText();
  bool ownReadOnly_ = false;
  bool directInput_ = true;
  bool ctl3D_ = true;
  TBorderStyle borderStyle_ = bsSingle;
};

// The button of the edit: a speed button whose left edge joins the edit.
class TEditButton : public QToolButton {
  Q_OBJECT

 public:
  explicit TEditButton(QWidget *parent = nullptr);

 protected:
  void paintEvent(QPaintEvent *event) override;
};

class TQZCustomComboEdit : public ComboEditBase {
  Q_OBJECT
  Q_PROPERTY(bool ButtonEnabled READ ButtonEnabled WRITE SetButtonEnabled)

 public:
  explicit TQZCustomComboEdit(QWidget *parent = nullptr);
  ~TQZCustomComboEdit() override;

  TNotifyEvent OnButtonClick;

  bool ButtonEnabled() const;
  void SetButtonEnabled(bool enabled);
  bool ButtonVisible() const { return buttonVisible_; }
  void SetButtonVisible(bool visible) { buttonVisible_ = visible; }
  QString ButtonCaption() const;
  void SetButtonCaption(const QString &caption);
  QString ButtonHint() const;
  void SetButtonHint(const QString &hint);
  int ButtonWidth() const;
  void SetButtonWidth(int width);
  TGlyphKind GlyphKind() const { return glyphKind_; }
  void SetGlyphKind(TGlyphKind kind);
  QImage Glyph() const { return glyph_; }
  void SetGlyph(const QImage &glyph);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int count);
  TEditButton *Button() const { return button_; }

  // Fires OnButtonClick; reached from the button and from ClickKey.
  virtual void ButtonClick();
  // The glyph for gkDefault; none here.
  virtual QImage DefaultGlyph() { return {}; }

  // The three dots of gkEllipsis for a button `buttonWidth` wide: a 1-bit picture
  // max(1, width - 6) by 4 with three black 2 x 2 squares on row 1.
  static QImage ellipsisGlyph(int buttonWidth);

 protected:
  int elementWidth() const override;
  void placeElement(int height) override;
  void RecreateGlyph();
  void DoEnter() override;
  void KeyDown(int &key, Qt::KeyboardModifiers shift) override;
  void KeyPress(QChar &key) override;

 private:
  void showGlyph();
  TEditButton *button_ = nullptr;
  TGlyphKind glyphKind_ = gkCustom;
  QImage glyph_;
  int numGlyphs_ = 1;
  int defaultGlyphCount_ = 1;
  bool buttonVisible_ = true;
  int rememberedWidth_ = 21;
  bool fixedWidth_ = false;
};

class TQZComboEdit : public TQZCustomComboEdit {
  Q_OBJECT

 public:
  using TQZCustomComboEdit::TQZCustomComboEdit;
};

// The edit with a button bound to one field: the field's display text while unfocused, its
// edit text while focused, a maximum length from a string field's size, the text written back
// into the field when the focus leaves. A value the field refuses keeps the focus in the
// control, without a message.
class TQZDBComboEdit : public TQZCustomComboEdit {
  Q_OBJECT
  Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)

 public:
  explicit TQZDBComboEdit(QWidget *parent = nullptr);
  ~TQZDBComboEdit() override;

  TDataSource *DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TDataSource *source) { binding_.SetDataSource(source); }
  QString DataField() const { return binding_.DataField(); }
  void SetDataField(const QString &name) { binding_.SetDataField(name); }
  TField *Field() const { return binding_.Field(); }
  TControlFieldLink &DataLink() { return binding_.Link; }
  // The data link's read-only flag: the control then never starts an edit.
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
