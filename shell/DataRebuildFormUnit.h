#pragma once
// The repair window "数据修复管理窗口": copies the data directory to a folder of the user's
// choice, then verifies every table and rebuilds those that fail, listing the tables it could
// not mend in the message window.
#include <QDialog>
#include <QStringList>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class TDatabase;

class TDataRebuildForm : public QDialog {
  Q_OBJECT

 public:
  explicit TDataRebuildForm(QWidget *parent = nullptr);

  QWidget *Panel1;
  QFrame *Panel2;
  QLabel *Label1;
  QLabel *Label2;
  QProgressBar *PBProgressBar;
  QLabel *Label3;
  QWidget *Panel3;
  QPushButton *Button_ok;
  QPushButton *Button_Close;

  // "修复": the copy first, the repair only when the copy was made.
  void Button_okClick();
  void Button_CloseClick();

  // Copies the data directory, closed, into the chosen folder; true when the copy was made.
  bool BackupBeforeRepair();
  // Verifies every table of the main database and rebuilds those that fail; a table that
  // cannot be mended whole is listed. An engine error that ends the loop is raised to the
  // caller after the list gathered so far was shown.
  void RepairTables();

  // The lines of the last repair's message list (empty after a repair that mended all).
  QStringList LastMessages;
  // The folder the last copy before a repair went to.
  QString LastCopyFolder;

 protected:
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;
};
