#pragma once
// The message list window "信息显示窗口": the tables a repair could not mend, or the rows an
// import rejected, one line each, with a button that saves the list as a text file.
#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

class TErrorMsgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TErrorMsgForm(QWidget *parent = nullptr);

  // Read-only; callers add their lines (appendPlainText).
  QPlainTextEdit *Memo1;
  QPushButton *Button_Save;
  QPushButton *Button_Close;
  // The file name proposed when saving ('' unless the caller sets it).
  QString FileName;

  // Asks for a file (filter "txt|*.txt") and writes the lines to it, under exactly the name
  // chosen: no extension is added.
  void Button_SaveClick();
  void Button_CloseClick();

  // The memo's lines, as they are saved.
  QStringList Lines() const;
  // Writes the lines as UTF-8 text, each ended by a line feed. False when the file cannot be
  // written.
  bool SaveToFile(const QString &path) const;
};
