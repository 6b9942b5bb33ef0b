#pragma once
// The standard controls the program's own controls derive from, in place of the VCL's: edit,
// mask edit, combo box, list box and memo. Each carries a background `Color`, an `ImeName`
// (see InputMethods.h), the enter, exit, key and change events as replaceable handlers, and
// the notifications (DoEnter, DoExit, KeyDown, KeyPress, Change) that a derived control
// overrides and then hands on to the base, which fires the events. `Tag` is on every object
// (Tag.h).
//
// Enter and exit are the control's own focus changes inside its window: switching to another
// window or opening a pop-up menu neither exits the control nor enters it again.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringList>

#include "platform/core/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/InputMethods.h"

// Raised by a mask edit whose text does not fill its mask.
class EDBEditError : public Exception {
 public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EDBEditError"); }
};

namespace qz {
// Typing under a limit of GBK bytes (0: none) into a line edit: the typed text of `event` is
// refused when it does not fit (true: the key was handled here), paste inserts what fits.
bool limitTypedText(QLineEdit *edit, int maxBytes, QKeyEvent *event);
void pasteWithin(QLineEdit *edit, int maxBytes);
void limitCommitText(QLineEdit *edit, int maxBytes, QInputMethodEvent *event);
}  // namespace qz

// The case an edit turns typed, pasted and composed letters into (the program's own texts are
// written as they are).
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

namespace qz {
QString applyCharCase(TEditCharCase charCase, const QString &text);
}  // namespace qz

// Enter and exit bookkeeping shared by the controls.
class TControlFocus {
 public:
  bool entered() const { return entered_; }

 protected:
  // True when a focus change of this reason enters or leaves the control.
  static bool movesFocus(Qt::FocusReason reason);
  bool entered_ = false;
};

class TCustomEdit : public QLineEdit, protected TControlFocus {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(QString ImeName READ ImeName WRITE SetImeName)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
  Q_PROPERTY(QString Text READ Text WRITE SetText)

 public:
  explicit TCustomEdit(QWidget *parent = nullptr);

  TColor Color() const { return color_; }
  virtual void SetColor(TColor color);
  TColor FontColor() const { return qz::fontColor(this); }
  void SetFontColor(TColor color) { qz::setFontColor(this, color); }
  // 0: no limit. Counted in GBK bytes, as the columns count their width: a typed character
  // that does not fit is refused, a pasted text is cut to what fits.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length);
  QString Text() const { return text(); }
  // Writes the text when it differs (like a VCL edit, which then keeps its selection).
  void SetText(const QString &text);
  int SelStart() const;
  int SelLength() const;
  void SetSelStart(int start);
  void SetSelLength(int length);
  void SelectAll() { selectAll(); }
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
  bool Modified() const { return isModified(); }
  void SetModified(bool modified) { setModified(modified); }
  TAlignment Alignment() const;
  void SetAlignment(TAlignment alignment);
  // Empty switches input methods off on the control, any name on. Until the name is first
  // written the control keeps the desktop's default (on).
  QString ImeName() const { return imeName_; }
  void SetImeName(const QString &name);
  TImeMode ImeMode = imDontCare;
  bool AutoSelect = true;
  bool CanFocus() const;
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase charCase) { charCase_ = charCase; }
  // A character other than NUL hides the text behind it, one per character typed.
  QChar PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(QChar ch);

  TNotifyEvent OnEnter, OnExit, OnChange, OnClick, OnDblClick;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyDown;

 protected:
  // Focus enters the control (fires OnEnter) / leaves it (fires OnExit).
  virtual void DoEnter();
  virtual void DoExit();
  // The whole entry and exit: a control that may refuse to be left overrides CMExit.
  virtual void CMEnter();
  virtual void CMExit();
  virtual void KeyDown(int &key, Qt::KeyboardModifiers shift);
  virtual void KeyPress(QChar &key);
  virtual void Change();
  // The edit's own handling of a key that is left after KeyDown and KeyPress.
  virtual void defaultKeyHandling(QKeyEvent *event) { QLineEdit::keyPressEvent(event); }
  // Leaves the control's text as the program sets it, without telling Change().
  void setTextQuietly(const QString &text);
  bool settingText() const { return settingText_; }
  // Whether paste and cut may change the text now, and the step before they do (a data-aware
  // edit starts editing its record there); false from beforePasteOrCut stops them.
  virtual bool canPasteOrCut() const { return !isReadOnly(); }
  virtual bool beforePasteOrCut() { return canPasteOrCut(); }

  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void inputMethodEvent(QInputMethodEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

 private:
  TColor color_ = qz::colors::clWindow;
  int maxLength_ = 0;
  QString imeName_;
  bool settingText_ = false;
  TEditCharCase charCase_ = ecNormal;
  QChar passwordChar_;
};

// An edit with an input mask in the VCL's notation ("0" digit required, "9" digit optional,
// "L"/"l" letter, "A"/"a" letter or digit, "C"/"c" any character, "\" literal, "<" ">" case,
// fields separated by ";" with the blank character last). Empty: no mask.
class TCustomMaskEdit : public TCustomEdit {
  Q_OBJECT

 public:
  explicit TCustomMaskEdit(QWidget *parent = nullptr);

  QString EditMask() const { return editMask_; }
  void SetEditMask(const QString &mask);
  bool IsMasked() const { return !editMask_.isEmpty(); }
  QString EditText() const { return text(); }
  void SetEditText(const QString &text) { setTextQuietly(text); }
  // Raises EDBEditError when a changed text does not fill the mask.
  virtual void ValidateEdit();
  // Whether the text may be changed now (the data-aware edits start editing their record here).
  virtual bool EditCanModify() { return true; }
  // Puts the text back as it was before the typing (Escape in a mask edit).
  virtual void Reset();

  // The Qt form of a VCL mask.
  static QString toQtInputMask(const QString &vclMask);

 private:
  QString editMask_;
};

enum TComboBoxStyle { csDropDown, csDropDownList };

class TCustomComboBox : public QComboBox, protected TControlFocus {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(QString ImeName READ ImeName WRITE SetImeName)
  Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
  Q_PROPERTY(QString Text READ Text WRITE SetText)

 public:
  explicit TCustomComboBox(QWidget *parent = nullptr);

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor FontColor() const { return qz::fontColor(this); }
  void SetFontColor(TColor color) { qz::setFontColor(this, color); }
  TComboBoxStyle Style() const { return isEditable() ? csDropDown : csDropDownList; }
  void SetStyle(TComboBoxStyle style);
  QStringList Items() const;
  void SetItems(const QStringList &items);
  // Selecting from the program raises no change event.
  int ItemIndex() const { return currentIndex(); }
  void SetItemIndex(int index);
  QString Text() const { return currentText(); }
  // In a drop-down list the text selects the item that has it (none when no item has it).
  void SetText(const QString &text);
  // In GBK bytes, as for the edit.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length);
  int SelStart() const;
  int SelLength() const;
  QString ImeName() const { return imeName_; }
  void SetImeName(const QString &name);
  TImeMode ImeMode = imDontCare;
  bool CanFocus() const;

  // OnChange fires when the user picks an item or types into the edit part.
  TNotifyEvent OnEnter, OnExit, OnChange, OnClick, OnDropDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyDown;

 protected:
  virtual void DoEnter();
  virtual void DoExit();
  virtual void CMEnter();
  virtual void CMExit();
  virtual void KeyDown(int &key, Qt::KeyboardModifiers shift);
  virtual void KeyPress(QChar &key);
  virtual void Change();
  virtual void Select();  // an item was picked (a drop-down list changes its text here)
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void showPopup() override;
  bool settingText() const { return settingText_; }
  void setTextQuietly(const QString &text);

 private:
  void hookEdit();
  TColor color_ = qz::colors::clWindow;
  int maxLength_ = 0;
  QString imeName_;
  bool imeNameSet_ = false;
  bool settingText_ = false;
};

class TCustomListBox : public QListWidget, protected TControlFocus {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(QString ImeName READ ImeName WRITE SetImeName)

 public:
  explicit TCustomListBox(QWidget *parent = nullptr);

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor FontColor() const { return qz::fontColor(this); }
  void SetFontColor(TColor color) { qz::setFontColor(this, color); }
  QStringList Items() const;
  void SetItems(const QStringList &items);
  int ItemIndex() const { return currentRow(); }
  void SetItemIndex(int index) { setCurrentRow(index); }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  QString ImeName() const { return imeName_; }
  void SetImeName(const QString &name);
  TImeMode ImeMode = imDontCare;
  bool CanFocus() const;

  TNotifyEvent OnEnter, OnExit, OnClick, OnDblClick;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyDown;

 protected:
  virtual void DoEnter();
  virtual void DoExit();
  virtual void CMEnter();
  virtual void CMExit();
  virtual void KeyDown(int &key, Qt::KeyboardModifiers shift);
  virtual void KeyPress(QChar &key);
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  TColor color_ = qz::colors::clWindow;
  TAlignment alignment_ = taLeftJustify;
  QString imeName_;
};

class TCustomMemo : public QPlainTextEdit, protected TControlFocus {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(QString ImeName READ ImeName WRITE SetImeName)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(QString Text READ Text WRITE SetText)

 public:
  explicit TCustomMemo(QWidget *parent = nullptr);

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor FontColor() const { return qz::fontColor(this); }
  void SetFontColor(TColor color) { qz::setFontColor(this, color); }
  QString Text() const { return toPlainText(); }
  void SetText(const QString &text);
  QStringList Lines() const;
  void SetLines(const QStringList &lines) { SetText(lines.join(QLatin1Char('\n'))); }
  void AddLine(const QString &line) { appendPlainText(line); }
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
  QString ImeName() const { return imeName_; }
  void SetImeName(const QString &name);
  TImeMode ImeMode = imDontCare;
  bool CanFocus() const;

  TNotifyEvent OnEnter, OnExit, OnChange;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyDown;

 protected:
  virtual void DoEnter();
  virtual void DoExit();
  virtual void CMEnter();
  virtual void CMExit();
  virtual void KeyDown(int &key, Qt::KeyboardModifiers shift);
  virtual void KeyPress(QChar &key);
  virtual void Change();
  void setTextQuietly(const QString &text);
  bool settingText() const { return settingText_; }
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  TColor color_ = qz::colors::clWindow;
  QString imeName_;
  bool settingText_ = false;
};

// The plain controls as the windows place them.
class TEdit : public TCustomEdit {
  Q_OBJECT
 public:
  using TCustomEdit::TCustomEdit;
};
class TMaskEdit : public TCustomMaskEdit {
  Q_OBJECT
 public:
  using TCustomMaskEdit::TCustomMaskEdit;
};
class TComboBox : public TCustomComboBox {
  Q_OBJECT
 public:
  using TCustomComboBox::TCustomComboBox;
};
class TListBox : public TCustomListBox {
  Q_OBJECT
 public:
  using TCustomListBox::TCustomListBox;
};
class TMemo : public TCustomMemo {
  Q_OBJECT
 public:
  using TCustomMemo::TCustomMemo;
};
