#pragma once
// The companion that every window of the program carries: it ties the window to the main
// window's framework (showing it centred over the main window and reporting when it is shown,
// minimised or closed), gives the window's components the program's dialect, database, colours
// and fonts, moves the focus with Enter and the arrow keys, refuses to close while a dataset
// holds unsaved changes, stores the grid layouts when the window is freed, and reads and writes
// user rights.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "library/QZGlobals.h"
#include "platform/ui/Colors.h"
#include "shell/QZMainUnit.h"

class QEvent;
class QKeyEvent;
class QWidget;
class TDataSet;

enum TMoveOption { moEnter = 0x1, moUpDn = 0x2 };
using TMoveOptions = int;

class TQZChild : public QObject {
  Q_OBJECT

 public:
  // A second companion on the same form fails with EInvalidOperation "TQZChild控件只能有一个".
  explicit TQZChild(QWidget *owner);
  ~TQZChild() override;

  bool EnterMove = true;
  TMoveOptions Options = moEnter | moUpDn;
  // Controls that Enter and the arrow keys step through in this order, also those that Tab
  // passes over; the keys skip an entry that is hidden, disabled or gone, and wrap at the ends.
  // From a control that is not listed they follow the tab order.
  QList<QPointer<QWidget>> MoveOrder;
  // When not 0, a window restored from minimised or maximised moves to this top.
  int RestoreTop = 0;
  bool EditNoBeep = true;
  bool NotTopShow = false;
  bool MainMenuChange = false;
  QString DataBaseName;
  TColor Color = qz::colors::clWindow;
  TColor LabelColor = qz::colors::clWindow;
  TColor EditColor = qz::colors::clWindow;
  TColor ColorOnFocus = qz::colors::clWindow;
  QString Language;
  TSqlType SqlType = urStandard;

  // The form's own handlers, which the hooks call as stated. Keys are Qt key codes; a key
  // handler that sets the key to 0 keeps it from the focused control.
  std::function<void(int &key, Qt::KeyboardModifiers shift)> OwnOnKeyDown;
  std::function<void(QChar &key)> OwnOnKeyPress;
  std::function<void(bool &canClose)> OwnOnCloseQuery;
  std::function<void()> OwnOnDestroy;
  std::function<void()> OwnOnShow;

  QWidget *Form() const { return owner_; }
  // The window handle the messages carry: nullptr before Attach and after the close message.
  QWidget *Handle() const { return handle_; }

  // Called once by the form's creation, after the properties are set: hooks the form's keys,
  // show, close and window-state changes and applies the style.
  void Attach();
  // Positions the form over the main window and shows it; its handle, or nullptr after an
  // error (the close message is then posted).
  QWidget *ShowChild(int topLimit);
  // The window-state changes of the form, reported to the main window.
  void HandleFormMessage(QEvent *event);

  // Rights through SYS_COMPOSE_TABLE, SYS_PROGRAM_TABLE and SYS_RIGHT_TABLE.
  void GetRights(const QString &groupName, const QString &programName, TRightData &rights,
                 const QString &userId);
  // The right `rightIndex` (0 to 6) of a user on a program as "是" or "否" ("否" without a row).
  void ReadRight(const QString &userId, const QString &groupId, QString &result, int rightIndex,
                 const QString &programId);
  // Writes one right ("是" or "否"), updating the user's row or adding it.
  void WriteRight(const QString &userId, const QString &groupId, const QString &value,
                  int rightIndex, const QString &programId);

  void ApplyStyle(QWidget *form);

  // The hooks. A window freed by deleteLater (closing with WA_DeleteOnClose) runs DoDestroy
  // before it goes; a form base freed directly calls DoDestroy at the start of its destructor,
  // or only the datasets and layouts are seen to, without the form's own OnDestroy.
  void DoKeyDown(int &key, Qt::KeyboardModifiers shift);
  void DoKeyPress(QChar &key);
  // False when the form must stay open.
  bool DoCloseQuery();
  void DoDestroy();
  void DoShow();
  // False (after the prompt) while the dataset is being edited or inserted into.
  bool CheckSaved(TDataSet *dataSet);
  void ShowMainBars();
  void HideMainBars();

  // Where ShowChild puts a form: the top and left of the form over the main window.
  static QPoint ChildFormPosition(int mainHeight, int mainClientWidth, int formHeight,
                                  int formWidth, int formTag);
  // The companion of a form, or nullptr.
  static TQZChild *ForForm(QWidget *form);
  // The names of the seven right columns, by index.
  static QString RightColumnName(int rightIndex);

  // What the form's events do: its show, close and state changes, and the keys of its controls.
  // True when the event is taken.
  bool FilterEvent(QObject *watched, QEvent *event);
  // True for a key press seen before: the same time, key and scan code.
  static bool IsRepeatedDelivery(const QKeyEvent &event);

 private:
  bool HandleKey(QKeyEvent *event);
  // Runs the OnSelect of an edit control; false when the control has none.
  bool CallOnSelect(QWidget *control, bool &keepFocus);
  QWidget *ActiveControl() const;
  // To the next (or previous) control: in MoveOrder when `from` is listed there, else in tab
  // order.
  void moveFocus(QWidget *from, bool forward);

  QPointer<QWidget> owner_;
  QWidget *handle_ = nullptr;
  bool attached_ = false;
  bool shownOnce_ = false;
  bool destroyed_ = false;
};
