/*
 * Shows a list of text lines in a read-only memo and lets the user save them to a file. The
 * constructor builds the window around Memo1, which holds the lines. Saving runs from
 * Button_SaveClick, which obtains a path, through SaveToFile to Lines, which reads the memo at
 * that moment, so lines appended later are picked up by the next save.
 */
#include "shell/ErrorMsgFormUnit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "library/QZFun.h"
#include "platform/ui/Messages.h"

TErrorMsgForm::TErrorMsgForm(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName("ErrorMsgForm");
  setWindowTitle(QStringLiteral("信息显示窗口"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont memoFont(QStringLiteral("宋体"));
  memoFont.setPixelSize(13);
  Memo1->setFont(memoFont);

  Button_Save = new QPushButton(QStringLiteral("保存"), this);
  Button_Save->setObjectName("Button_Save");
  Button_Close = new QPushButton(QStringLiteral("关闭"), this);
  Button_Close->setObjectName("Button_Close");
  for (QPushButton *b : {Button_Save, Button_Close}) {
    // Buttons in a dialog are autoDefault unless told otherwise; with it off, Enter does not press
    // either of them.
    b->setAutoDefault(false);
    b->setFixedSize(75, 25);
  }
  connect(Button_Save, &QPushButton::clicked, this, &TErrorMsgForm::Button_SaveClick);
  connect(Button_Close, &QPushButton::clicked, this, &TErrorMsgForm::Button_CloseClick);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button_Save);
  buttons->addSpacing(40);
  buttons->addWidget(Button_Close);
  buttons->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 8);
  layout->setSpacing(8);
  layout->addWidget(Memo1, 1);
  layout->addLayout(buttons);
  resize(613, 396);
}

QStringList TErrorMsgForm::Lines() const {
  QStringList lines = Memo1->toPlainText().split('\n');
  // Splitting an empty text gives one empty string, not an empty list, so without this an empty
  // memo would be saved as a single blank line.
  if (Memo1->document()->isEmpty()) lines.clear();
  return lines;
}

bool TErrorMsgForm::SaveToFile(const QString &path) const {
  // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
  // save leaves an earlier file of that name as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  for (const QString &line : Lines()) file.write((line + '\n').toUtf8());
  // commit() also fails after an earlier write error, which is why the single writes are not
  // checked.
  return file.commit();
}

void TErrorMsgForm::Button_SaveClick() {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("txt (*.txt)"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (!FileName.isEmpty()) dialog.selectFile(FileName);
  // Cancelling the dialog ends the command without a message.
  if (qz::execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().first();
  if (!SaveToFile(path)) ShowPromptMessage(QStringLiteral("不能保存文件：") + path);
}

void TErrorMsgForm::Button_CloseClick() { done(qz::mrCancel); }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_ErrorMsgFormUnit.cpp"
