/*
 * Builds a small fixed-size dialog and replaces the logged-in user's password hash once the typed
 * entries pass a chain of checks. The constructor lays out three masked edits and two buttons and
 * wires their keys and clicks. Enter walks the focus from field to field until the OK button,
 * where it submits. Button_okClick then verifies the old password, compares the two new entries,
 * hashes the new one and updates the user's row. A failed check goes through refuse, which leaves
 * the window open for another try.
 */
#include "shell/PasswordChangeFormUnit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/db/Aliases.h"
#include "platform/ui/Controls.h"
#include "platform/ui/SelectNext.h"
#include "shell/Passwords.h"

namespace {

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);

// A control's key handler that a key event reaches: the controls hand on their key codes.
class ButtonKeys : public QObject {
 public:
  // The parent owns the filter, so one built with its button as parent lives exactly as long as
  // that button.
  ButtonKeys(QObject *parent, TKeyEvent handler) : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::KeyPress) return false;
    int key = qz::keyCode(static_cast<QKeyEvent *>(event));
    if (key == 0) return false;
    // The handler gets the key by reference and sets it to 0 to swallow it. For example, Enter on
    // Button_Close moves the focus and zeroes the key, so the filter returns true and the button
    // never sees the press; a key the handler leaves alone travels on to the button.
    handler_(watched, key, static_cast<QKeyEvent *>(event)->modifiers());
    return key == 0;
  }

 private:
  TKeyEvent handler_;
};

}  // namespace

TPasswordChangeForm::TPasswordChangeForm(QWidget *owner) : TQZBaseForm(owner) {
  setObjectName(QStringLiteral("PasswordChangeForm"));
  setWindowTitle(QStringLiteral("用户口令修改窗口"));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto makeEdit = [this](const char *name) {
    auto *edit = new TQZEdit(Panel1);
    edit->setObjectName(QString::fromLatin1(name));
    // The limit counts GBK bytes, in which a Chinese character takes two: 10 allows ten Latin
    // letters or five Chinese characters.
    edit->SetMaxLength(qz::passwords::MaxPasswordLength);
    edit->SetPasswordChar(QLatin1Char('*'));
    edit->EditType = etString;
    edit->setFixedWidth(130);
    return edit;
  };
  auto makeLabel = [this](const char *name, const QString &caption) {
    auto *label = new QLabel(caption, Panel1);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
  };
  QZEdit3 = makeEdit("QZEdit3");
  QZEdit1 = makeEdit("QZEdit1");
  QZEdit2 = makeEdit("QZEdit2");
  Label3 = makeLabel("Label3", QStringLiteral("老口令"));
  Label1 = makeLabel("Label1", QStringLiteral("新口令"));
  Label2 = makeLabel("Label2", QStringLiteral("确认新口令"));
  auto *fields = new QGridLayout(Panel1);
  fields->setContentsMargins(24, 14, 24, 14);
  fields->setHorizontalSpacing(8);
  fields->setVerticalSpacing(10);
  int row = 0;
  // Places one label and edit pair per grid row: old password in row 0, new in row 1, confirmation
  // in row 2.
  for (const auto &[label, edit] :
       {std::pair<QLabel *, TQZEdit *>{Label3, QZEdit3}, {Label1, QZEdit1}, {Label2, QZEdit2}}) {
    label->setBuddy(edit);
    fields->addWidget(label, row, 0);
    fields->addWidget(edit, row, 1);
    ++row;
  }

  Button_ok = new TBitBtn(QStringLiteral("确定[F3]"), this);
  Button_ok->setObjectName(QStringLiteral("Button_ok"));
  Button_Close = new TBitBtn(QStringLiteral("关闭[F4]"), this);
  Button_Close->setObjectName(QStringLiteral("Button_Close"));
  for (TBitBtn *button : {Button_ok, Button_Close}) button->setFixedSize(80, 25);
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(16);
  buttons->addStretch(1);
  buttons->addWidget(Button_ok);
  buttons->addWidget(Button_Close);
  buttons->addStretch(1);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 10);
  layout->setSpacing(10);
  layout->addWidget(Panel1);
  layout->addLayout(buttons);
  // Ties the window to the layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(QZEdit3, QZEdit1);
  setTabOrder(QZEdit1, QZEdit2);
  setTabOrder(QZEdit2, Button_ok);
  setTabOrder(Button_ok, Button_Close);

  const TKeyEvent moveOn = [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
    QZEdit1KeyDown(sender, key, shift);
  };
  for (TQZEdit *edit : {QZEdit3, QZEdit1, QZEdit2}) edit->OnKeyDown = moveOn;
  // Enter on the close button only moves the focus on, as in the edits; closing takes a click or
  // F4.
  Button_Close->installEventFilter(new ButtonKeys(Button_Close, moveOn));
  Button_ok->installEventFilter(
      new ButtonKeys(Button_ok, [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        Button_okKeyDown(sender, key, shift);
      }));
  Button_ok->OnClick = [this](QObject *sender) { Button_okClick(sender); };
  Button_Close->OnClick = [this](QObject *sender) { Button_CloseClick(sender); };
}

void TPasswordChangeForm::FormCreate() {
  // The base runs first, so the options assigned below are the ones that remain.
  TQZBaseForm::FormCreate();
  // Enter is the window's own: an edit hands the focus on, the OK button presses itself.
  QZChild->Options = moUpDn;
}

void TPasswordChangeForm::FormShow() {
  TQZBaseForm::FormShow();
  for (TQZEdit *edit : {QZEdit3, QZEdit1, QZEdit2}) {
    qz::giveColours(edit, EditColor, FocusColor);
  }
  QZEdit3->setFocus(Qt::OtherFocusReason);
}

void TPasswordChangeForm::FormActivate() { ActiveWindowId = 11; }

void TPasswordChangeForm::FormKeyDown(int &key, Qt::KeyboardModifiers shift) {
  // The base gets the key first and may change it through the reference; the tests below see what
  // it leaves. They compare Qt codes, unlike the control handlers, which compare qz::vk codes.
  TQZBaseForm::FormKeyDown(key, shift);
  if (key == Qt::Key_F3) {
    Button_ok->click();
  } else if (key == Qt::Key_F4) {
    Button_Close->click();
  }
}

// Shared by the three edits and Button_Close, so the step starts from the sender and not from a
// fixed control. Zeroing the key marks it as handled.
void TPasswordChangeForm::QZEdit1KeyDown(QObject *sender, int &key, Qt::KeyboardModifiers) {
  if (key != qz::vk::Return) return;
  qz::selectNext(this, qobject_cast<QWidget *>(sender), true);
  key = 0;
}

void TPasswordChangeForm::Button_okKeyDown(QObject *, int &key, Qt::KeyboardModifiers) {
  if (key != qz::vk::Return) return;
  key = 0;
  Button_ok->click();
}

void TPasswordChangeForm::Button_CloseClick(QObject *) {
  QZEdit1->clear();
  QZEdit2->clear();
  Close();
}

// Returns void so that a void handler can report and leave in one statement, as in `return
// refuse(...)`.
void TPasswordChangeForm::refuse(const QString &message, TQZEdit *focus) {
  ShowPromptMessage(message);
  focus->setFocus(Qt::OtherFocusReason);
}

void TPasswordChangeForm::Button_okClick(QObject *) {
  // All three entries are trimmed before use, so outer spaces never count: " ab1 " is taken as
  // "ab1", and an entry of spaces alone is refused as empty.
  const QString oldPassword = QZEdit3->Text().trimmed();
  if (oldPassword.isEmpty()) return refuse(QStringLiteral("必须输入老口令"), QZEdit3);
  // The typed old password is checked against the stored hash, never compared in SQL.
  const QString stored =
      GetSqlValue(kDb, QStringLiteral("SELECT  USE_PASSWORD from SYS_USER_TABLE where USE_ID = ") +
                           QuotedStr(CurrentUserId));
  // An empty stored value or an unusable libsodium also fails here and gives the same message as a
  // mistyped password.
  if (!qz::passwords::verifyPassword(stored, oldPassword))
    return refuse(QStringLiteral("错误的老口令"), QZEdit3);
  const QString newPassword = QZEdit1->Text().trimmed();
  if (newPassword.isEmpty()) return refuse(QStringLiteral("必须输入新口令"), QZEdit1);
  if (QZEdit2->Text().trimmed().isEmpty()) return refuse(QStringLiteral("必须输入新口令"), QZEdit2);
  if (newPassword != QZEdit2->Text().trimmed())
    return refuse(QStringLiteral("新口令与确认的新口令不一致"), QZEdit1);
  QString hash;
  try {
    // Hashing comes before the UPDATE, so when it throws, the row is untouched and the old
    // password still works.
    hash = qz::passwords::hashPassword(newPassword);
  } catch (const std::exception &) {
    return refuse(QStringLiteral("口令改变过程发生错误"), QZEdit1);
  }
  if (!ExecSql(kDb, QStringLiteral("Update SYS_USER_TABLE set USE_PASSWORD  = ") + QuotedStr(hash) +
                        QStringLiteral(" where  USE_ID  = ") + QuotedStr(CurrentUserId)))
    return refuse(QStringLiteral("口令改变过程发生错误"), QZEdit1);
  ShowPromptMessage(QStringLiteral("口令改变成功"));
  QZEdit1->clear();
  QZEdit2->clear();
  Close();
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_PasswordChangeFormUnit.cpp"
