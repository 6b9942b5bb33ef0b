#pragma once
// TFormMemo: the small always-on-top window in which a TQZDBGrid shows the memo field of the
// current record for reading or editing, or its picture field. One window serves every grid.
#include <QDialog>
#include <QPointer>

#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBImage.h"

class TFormMemo : public QDialog {
  Q_OBJECT

 public:
  explicit TFormMemo(QWidget *parent = nullptr);

  TDBMemo *DBMemo1;
  TDBImage *DBImage1;
};

// The memo window; null until a grid needs it. It lives until the application ends.
extern QPointer<TFormMemo> FormMemo;
// The memo window, created the first time it is asked for.
TFormMemo *memoWindow();
