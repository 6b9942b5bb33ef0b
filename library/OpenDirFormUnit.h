#pragma once
// The folder chooser's window: a drive box, the folder list of the chosen folder (its
// ancestors, itself and its sub-folders), an up button and the chosen path.
#include <QComboBox>
#include <QDialog>
#include <QListWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The folder list: the path from the root down to the current folder, then its sub-folders.
// A double click opens a folder; a single click only selects it.
class TDirectoryListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit TDirectoryListBox(QWidget *parent = nullptr);

  QString Directory() const { return directory_; }
  void SetDirectory(const QString &path);
  // The full path of an item ('' for none).
  QString GetItemPath(int index) const;

 signals:
  // The current folder changed (a double click, or the drive box).
  void Change();

 private:
  QString directory_;
};

// The drive box. On Linux the drives are the file-system root and the home folder.
class TDriveComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TDriveComboBox(QWidget *parent = nullptr);
  TDirectoryListBox *DirList = nullptr;
  // Shows the drive that holds a folder.
  void ShowDriveOf(const QString &path);
};

class TDirOpenForm : public QDialog {
  Q_OBJECT

 public:
  explicit TDirOpenForm(QWidget *parent = nullptr);

  QLabel *Label1;
  TDriveComboBox *DriveComboBox1;
  QToolButton *SpeedButton1;
  TDirectoryListBox *DirectoryListBox1;
  QLabel *Label2;
  QLineEdit *Edit1;
  QPushButton *button_ok;
  QPushButton *button_close;

  void SpeedButton1Click();
  void button_okClick();
  void button_closeClick();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void showSelectedPath();
};
