#pragma once
// What the two search dialog components share: the settings a list window gives them before
// each search, handed to their search window, and the modal showing of that window.
#include <QObject>
#include <QString>

#include "library/FindFormBase.h"
#include "library/OpenDirDialogUnit.h"  // TLanguage
#include "library/QZFun.h"
#include "library/QZGlobals.h"

class FindDialogComponent : public QObject {
  Q_OBJECT
  // A form's input-method pass sets it by name.
  Q_PROPERTY(QString ImeName MEMBER ImeName)

 public:
  explicit FindDialogComponent(QObject *owner) : QObject(owner) {}

  TPopupWindowEvent PopupWindow;
  TNoSElectSQLEvent SelectSQL;
  TSqlType SqlType = CurrentSqlType;
  TColor ColorNotOnFocus = qz::colors::clWindow;
  TColor ColorOnFocus = 0xFFFF00;  // clAqua
  TColor Color = qz::colors::clWindow;
  // A window's own colours: `focus` on the focused box, `edit` on the others and the window.
  void SetColours(TColor focus, TColor edit) {
    ColorOnFocus = focus;
    ColorNotOnFocus = edit;
    Color = edit;
  }
  // The single-condition window's font: GB 宋体 9 points, BIG5 新細明體 11 points; the
  // multi-condition dialog keeps it unused.
  TLanguage Language = GB;
  QString Caption;
  QString ImeName;
  int FieldIndex = -1;
  int ConnectionIndex = -1;
  // When not empty, the window offers "全部数据".
  QString AllDataSql;

 protected:
  // Gives the window the caller's handlers, the dialect, the colours and the input method.
  void prepare(FindFormBase &form) const;
  // Titles the window after Caption, offers "全部数据" by AllDataSql and shows it modally; true
  // when it closed with OK or "全部数据".
  bool run(FindFormBase &form) const;
};
