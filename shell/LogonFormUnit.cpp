/*
 * Asks for a user and a password and, on a match, fills CurrentUserName, CurrentUserId,
 * IsSystemAdmin and CurrentImeName before closing with mrOk. The constructor builds the controls
 * and ends with FormCreate, which colours the fields and lists the users that may log in. Keys
 * arrive by two ways: the application-wide event filter hands them to FormKeyDown for F3 and F4,
 * while the fields' own OnKeyDown moves the focus on Return. Failed attempts are counted in
 * failures_ for the life of the window.
 */
#include "shell/LogonFormUnit.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/QZChoiceFun.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SelectNext.h"
#include "shell/Passwords.h"

namespace {

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);
// Attempts answered with a message before the next failure ends the program.
constexpr int kAnsweredFailures = 3;

}  // namespace

TLogonForm::TLogonForm(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("LogonForm"));
  setWindowTitle(QStringLiteral("用户登陆窗口"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  setFont(font);
  setFixedSize(247, 121);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(KeyPicture(36));
  Image1->setFixedSize(40, 40);
  Image1->setAlignment(Qt::AlignCenter);
  LongNameLabel = new QLabel(Panel1);
  LongNameLabel->setObjectName(QStringLiteral("LongNameLabel"));
  LongPasswordLabel = new QLabel(Panel1);
  LongPasswordLabel->setObjectName(QStringLiteral("LongPasswordLabel"));
  UserIDBox = new TQZComboBox(Panel1);
  UserIDBox->setObjectName(QStringLiteral("UserIDBox"));
  UserIDBox->setFixedWidth(90);
  UserIDBox->EditType = etString;
  UserIDBox->ImeMode = imClose;
  UserIDBox->SetImeName(QString());
  PasswordEdit = new TQZEdit(Panel1);
  PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
  PasswordEdit->setFixedWidth(90);
  PasswordEdit->EditType = etString;
  PasswordEdit->ImeMode = imClose;
  PasswordEdit->SetImeName(QString());
  PasswordEdit->SetPasswordChar(QLatin1Char('*'));
  PasswordEdit->SetMaxLength(qz::passwords::MaxPasswordLength);
  LongNameLabel->setBuddy(UserIDBox);
  LongPasswordLabel->setBuddy(PasswordEdit);

  auto *fields = new QGridLayout;
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setHorizontalSpacing(6);
  fields->setVerticalSpacing(6);
  fields->addWidget(LongNameLabel, 0, 0);
  fields->addWidget(UserIDBox, 0, 1);
  fields->addWidget(LongPasswordLabel, 1, 0);
  fields->addWidget(PasswordEdit, 1, 1);
  auto *top = new QHBoxLayout;
  top->setSpacing(8);
  top->addWidget(Image1, 0, Qt::AlignVCenter);
  top->addLayout(fields);
  top->addStretch(1);

  ButtonOK = new QPushButton(QStringLiteral("确定[F3]"), Panel1);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonCancel = new QPushButton(QStringLiteral("取消[F4]"), Panel1);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  for (QPushButton *button : {ButtonOK, ButtonCancel}) button->setFixedSize(75, 23);
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch(1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  buttons->addStretch(1);

  auto *panel = new QVBoxLayout(Panel1);
  panel->setContentsMargins(8, 6, 8, 6);
  panel->setSpacing(6);
  panel->addLayout(top);
  panel->addLayout(buttons);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  outer->addWidget(Panel1);
  setTabOrder(UserIDBox, PasswordEdit);
  setTabOrder(PasswordEdit, ButtonOK);
  setTabOrder(ButtonOK, ButtonCancel);

  UserIDBox->OnKeyDown = [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
    UserIDBoxKeyDown(sender, key, shift);
  };
  // Both fields share one handler; its sender argument tells from which of them the focus has to
  // move on.
  PasswordEdit->OnKeyDown = UserIDBox->OnKeyDown;
  connect(ButtonOK, &QPushButton::clicked, this, &TLogonForm::ButtonOKClick);
  connect(ButtonCancel, &QPushButton::clicked, this, &TLogonForm::ButtonCancelClick);
  // Key preview: the window sees F3 and F4 before the focused control does.
  qApp->installEventFilter(this);
  // This comes last because it works on the fields and labels created above.
  FormCreate();
}

// Draws the key in a 36 by 36 coordinate system and scales it to the wanted size: at size 72 the
// factor is 2, so the 15 wide bow becomes 30 pixels. New shapes must therefore be given in the 36
// unit system, not in pixels.
QPixmap TLogonForm::KeyPicture(int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // The divisor is a floating point number; whole number division would give 0 for each size below
  // 36.
  const double s = size / 36.0;
  painter.scale(s, s);
  const QColor gold(214, 168, 40), dark(120, 84, 10);
  painter.setPen(QPen(dark, 1.4));
  painter.setBrush(gold);
  // The bow with its hole, then the blade with two teeth.
  QPainterPath key;
  key.addEllipse(QRectF(3, 7, 15, 15));
  key.addRect(QRectF(16, 12.5, 17, 4));
  key.addRect(QRectF(26, 16, 3, 5));
  key.addRect(QRectF(30.5, 16, 2.5, 4));
  // The bow reaches to x = 18 and the blade starts at 16, so the shapes overlap. Winding fill
  // keeps the overlap solid, and simplified() joins the shapes into one outline, so no seams are
  // drawn inside the key.
  key.setFillRule(Qt::WindingFill);
  painter.drawPath(key.simplified());
  // The hole is painted white over the bow, not cut out of it, so it stays white on a coloured
  // background.
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(7, 11.5, 6, 6));
  return picture;
}

// Needs the controls to exist and reads the user names from the database each time it runs.
void TLogonForm::FormCreate() {
  qz::giveColours(UserIDBox, EditColor, FocusColor);
  qz::giveColours(PasswordEdit, EditColor, FocusColor);
  LongNameLabel->setText(QStringLiteral("用户名称"));
  LongPasswordLabel->setText(QStringLiteral("用户口令"));
  std::unique_ptr<TQuery> query = OpenSqlQuery(
      kDb, QStringLiteral("SELECT  USE_NAME from SYS_USER_TABLE WHERE STOP_RIGHT ='有效'"));
  FillComboFromQuery(UserIDBox, query.get(), QStringLiteral("USE_NAME"));
  // Emptied after the fill, so the window opens without proposing a user. The box accepts typed
  // text, and ButtonOKClick looks it up as an id as well as a name, though only names are listed.
  UserIDBox->setEditText(QString());
}

void TLogonForm::FormShow() { UserIDBox->setFocus(Qt::OtherFocusReason); }

void TLogonForm::FormKeyDown(int &key, Qt::KeyboardModifiers) {
  // F1 + 2 is F3 and F1 + 3 is F4, the keys named in the button captions. The key is not cleared
  // here, so eventFilter lets the event travel on.
  if (key == qz::vk::F1 + 2) {
    ButtonOK->click();
  } else if (key == qz::vk::F1 + 3) {
    ButtonCancel->click();
  }
}

void TLogonForm::UserIDBoxKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers) {
  if (key != qz::vk::Return) return;
  qz::selectNext(this, qobject_cast<QWidget *>(sender), true);
  // A cleared key marks the Return as used up by the move to the next control.
  key = 0;
}

void TLogonForm::ButtonCancelClick() { done(qz::mrCancel); }

void TLogonForm::reject() { ButtonCancelClick(); }

void TLogonForm::ButtonOKClick() {
  // Spaces around both texts are dropped before the check, so they make no difference to the
  // login.
  const QString name = UserIDBox->Text().trimmed();
  const QString password = PasswordEdit->Text().trimmed();
  // The typed texts enter only as literals; the password is checked against each candidate's
  // hash in the order the rows come, so the first row whose hash matches logs in.
  std::unique_ptr<TQuery> query = OpenSqlQuery(
      kDb, QStringLiteral("SELECT  USE_ID,USE_NAME,SYS_USER,STOP_RIGHT,USE_PASSWORD from "
                          "SYS_USER_TABLE WHERE (USE_ID = ") +
               QuotedStr(name) + QStringLiteral(" OR USE_NAME = ") + QuotedStr(name) +
               QStringLiteral(") AND STOP_RIGHT ='有效'"));
  bool found = false;
  // More than one row can come back, since a typed "12" may be the id of one user and the name of
  // another; the password then decides. With no row at all the loop is skipped, and the user gets
  // the same message as for a wrong password.
  for (query->First(); !query->Eof(); query->Next()) {
    if (!qz::passwords::verifyPassword(query->FieldByName("USE_PASSWORD")->AsString(), password))
      continue;
    // The session values are written only after the hash matched, so a failed attempt leaves them
    // as they were.
    CurrentUserName = query->FieldByName("USE_NAME")->AsString();
    CurrentUserId = query->FieldByName("USE_ID")->AsString();
    IsSystemAdmin = query->FieldByName("SYS_USER")->AsString() == QStringLiteral("是");
    found = true;
    break;
  }
  // The query is released before the window closes or a message waits for the user, so it is not
  // held open meanwhile.
  query.reset();
  if (found) {
    // Read before done(), so the value is in place when the caller sees mrOk.
    CurrentImeName = ReadRegistryString(QStringLiteral("VIDerozuraImes"));
    done(qz::mrOk);
    return;
  }
  // failures_ is 0, 1 and 2 at the first three failures, each of which raises it and keeps the
  // window open; at the fourth it is 3 and the window closes. The count is not reset in between.
  if (failures_ < kAnsweredFailures) {
    ++failures_;
    ShowPromptMessage(QStringLiteral("错误的用户编号或错误的口令"));
    UserIDBox->setFocus(Qt::OtherFocusReason);
    return;
  }
  ShowPromptMessage(QStringLiteral("您可能是非法的用户,不能登陆系统"));
  done(qz::mrCancel);
}

void TLogonForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // A window can receive several show events, for instance when it is shown again after being
  // hidden; the focus is put on the user box only at the first.
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

bool TLogonForm::eventFilter(QObject *watched, QEvent *event) {
  // The filter sits on the whole application and sees the events of other windows too, so the
  // visibility and the preview test come before anything else. A key code of 0 is not passed to
  // FormKeyDown.
  if (isVisible() && qz::isPreviewedKeyPress(this, watched, event)) {
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    int key = qz::keyCode(keyEvent);
    if (key != 0) {
      FormKeyDown(key, keyEvent->modifiers());
      // A key the handler cleared goes no further.
      if (key == 0) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_LogonFormUnit.cpp"
