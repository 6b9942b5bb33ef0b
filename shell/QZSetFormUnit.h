#pragma once
// The input-method component of every form base: when the form is created it gives the form's
// edit, list and combo controls and its search dialogs the user's chosen input method. Numbers,
// dates, times and telephone numbers are typed without one, grids never get one, and a control
// tagged 100 keeps what its window gave it.
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/ui/Colors.h"

class QWidget;

class TQZSetForm : public QObject {
  Q_OBJECT
  Q_PROPERTY(int ScreenWidth MEMBER ScreenWidth)
  Q_PROPERTY(QString DataBaseName MEMBER DataBaseName)
  Q_PROPERTY(int EditColor MEMBER EditColor)
  Q_PROPERTY(int ColorOnFocus MEMBER ColorOnFocus)

 public:
  // `owner` is the form whose components it visits.
  explicit TQZSetForm(QWidget *owner);

  // Kept with the form and used by nothing here.
  int ScreenWidth = 0;
  QString DataBaseName;
  TColor EditColor = qz::colors::clWindow;
  TColor ColorOnFocus = qz::colors::clWindow;

  // Gives `imeName` to the owner's components, in component order; an empty name clears
  // theirs, so the desktop's current input method applies.
  void ApplyImeName(const QString &imeName);

 private:
  QPointer<QWidget> owner_;
};
