/*
 * Builds the enrolment dialog and carries out its OK button. Button_OkClick runs the whole job in
 * order: it checks the inputs, writes the organisation and the administrator, and stops at the
 * first of these that fails. After that it fills the session globals, replaces the rights, hides
 * the window for the numbering dialog and a message, writes the report catalogue and ends with
 * mrOk. The catalogue goes through Query, UpdateSQL1 and QZThread; the other tables are written
 * with SQL text through ExecSql on the same database.
 */
#include "shell/EnrolFormUnit.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "library/QZChoiceFun.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZThreadUnit.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/InputMethods.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SelectNext.h"
#include "shell/Passwords.h"
#include "shell/SetAutoIDFormUnit.h"

namespace {

const QString kDb = QString::fromLatin1(qz::db::MainDatabaseName);
const QString kYes = QStringLiteral("是");

// The programs the first administrator receives every right on: (group, program).
constexpr int kPrograms[][2] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6},
                                {1, 7}, {1, 8}, {1, 9}, {2, 1}, {2, 2}};

}  // namespace

// The list is built on the first call and shared afterwards. Its order is the order in which
// writePrintNames appends the rows.
const QList<TDefaultPrintName> &TEnrolForm::DefaultPrintNames() {
  static const QList<TDefaultPrintName> rows = {
      {QStringLiteral("200700000007"), QStringLiteral("ArchiveForm"), QStringLiteral("档案资料"),
       QStringLiteral("M")},
      {QStringLiteral("200700000008"), QStringLiteral("QueryArchiveDetail"),
       QStringLiteral("档案明细资料查询报表"), QStringLiteral("M")},
      {QStringLiteral("200700000009"), QStringLiteral("SelectArchivesDetailForm"),
       QStringLiteral("档案明细资料报表"), QStringLiteral("MD")},
      {QStringLiteral("200700000010"), QStringLiteral("SelectArchivesLend"),
       QStringLiteral("档案借阅单"), QStringLiteral("MD")},
      {QStringLiteral("200700000011"), QStringLiteral("QueryArchiveLendForm"),
       QStringLiteral("档案借阅资料查询报表"), QStringLiteral("M")},
  };
  return rows;
}

TEnrolForm::TEnrolForm(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("EnrolForm"));
  setWindowTitle(QStringLiteral("注册窗口"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFont(QFont(QStringLiteral("宋体"), 9));

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(EnrolPicture(QSize(150, 210)));
  Image1->setFixedSize(150, 210);

  // The dialog is the parent of what these two helpers make, so it frees the controls with itself.
  auto makeLabel = [this](const char *name, const QString &caption) {
    auto *label = new QLabel(caption, this);
    label->setObjectName(QString::fromLatin1(name));
    return label;
  };
  // Gives the text inputs one common setup; only name, length limit and width differ. The limit is
  // in characters, for example 6 for the user id and 20 for the user name.
  auto makeEdit = [this](const char *name, int maxLength, int width) {
    auto *edit = new TQZEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetMaxLength(maxLength);
    edit->EditType = etString;
    edit->ImeMode = imClose;
    edit->SetImeName(QString());
    edit->setFixedWidth(width);
    return edit;
  };
  Label1 = makeLabel("Label1", QStringLiteral("单位名称"));
  QZEdit1 = makeEdit("QZEdit1", 40, 250);
  Label6 = makeLabel("Label6", QStringLiteral("输入法"));
  QZComboBox1 = new TQZComboBox(this);
  QZComboBox1->setObjectName(QStringLiteral("QZComboBox1"));
  QZComboBox1->SetStyle(csDropDownList);
  QZComboBox1->EditType = etString;
  QZComboBox1->ImeMode = imClose;
  QZComboBox1->SetImeName(QString());
  QZComboBox1->setFixedWidth(250);
  Label4 = makeLabel("Label4", QStringLiteral("用户编号"));
  QZEdit4 = makeEdit("QZEdit4", 6, 120);
  QZEdit4->SetCharCase(ecUpperCase);
  Label5 = makeLabel("Label5", QStringLiteral("用户姓名"));
  QZEdit5 = makeEdit("QZEdit5", 20, 120);
  Label2 = makeLabel("Label2", QStringLiteral("口令"));
  // The password and its confirmation share one length limit; with different limits a long
  // password could be cut in one edit only and never match.
  QZEdit2 = makeEdit("QZEdit2", qz::passwords::MaxPasswordLength, 120);
  QZEdit2->SetPasswordChar(QLatin1Char('*'));
  Label3 = makeLabel("Label3", QStringLiteral("口令确认"));
  QZEdit3 = makeEdit("QZEdit3", qz::passwords::MaxPasswordLength, 120);
  QZEdit3->SetPasswordChar(QLatin1Char('*'));
  // Hidden but still in use: Button_OkClick stores the combo box's text as the current input
  // method, so the control has to exist and be filled.
  Label6->setVisible(false);
  QZComboBox1->setVisible(false);
  HintLabel =
      makeLabel("HintLabel", QStringLiteral("自己输入:单位名称、 用户编号、用户姓名、口令等！"));
  HintLabel->setStyleSheet(QStringLiteral("color: #000080;"));

  // One list sets the grid rows, the label buddies and the tab order. The order follows the
  // screen, not the numbers in the names: 1, combo box, 4, 5, 2, 3.
  const QList<QPair<QLabel *, QWidget *>> rows = {{Label1, QZEdit1}, {Label6, QZComboBox1},
                                                  {Label4, QZEdit4}, {Label5, QZEdit5},
                                                  {Label2, QZEdit2}, {Label3, QZEdit3}};
  auto *fields = new QGridLayout;
  fields->setHorizontalSpacing(8);
  fields->setVerticalSpacing(8);
  int row = 0;
  QWidget *previous = nullptr;
  for (const auto &[label, input] : rows) {
    label->setBuddy(input);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->addWidget(label, row, 0);
    fields->addWidget(input, row, 1, Qt::AlignLeft);
    ++row;
    // Links each input to the one before it; the first has none. The chain ends at QZEdit3, from
    // where the calls below lead on to the two buttons.
    if (previous) setTabOrder(previous, input);
    previous = input;
  }
  fields->setColumnStretch(2, 1);

  Button_Ok = new QPushButton(QStringLiteral("确认F3"), this);
  Button_Ok->setObjectName(QStringLiteral("Button_Ok"));
  Button_Close = new QPushButton(QStringLiteral("关闭F4"), this);
  Button_Close->setObjectName(QStringLiteral("Button_Close"));
  for (QPushButton *button : {Button_Ok, Button_Close}) button->setFixedSize(80, 25);
  setTabOrder(QZEdit3, Button_Ok);
  setTabOrder(Button_Ok, Button_Close);
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch(1);
  buttons->addWidget(Button_Ok);
  buttons->addWidget(Button_Close);

  auto *right = new QVBoxLayout;
  right->setSpacing(10);
  right->addLayout(fields);
  right->addWidget(HintLabel);
  right->addStretch(1);
  right->addLayout(buttons);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(10, 10, 12, 10);
  layout->setSpacing(14);
  layout->addWidget(Image1, 0, Qt::AlignTop);
  layout->addLayout(right, 1);
  // The layout fixes the dialog at its preferred size, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  QZThread = new TQZThread(this);
  QZThread->setObjectName(QStringLiteral("QZThread"));
  QZThread->Caption = QStringLiteral("正在建立报表数据......");

  Query = new TQuery(this);
  Query->setObjectName(QStringLiteral("Query"));
  // writePrintNames opens this without giving PRINT_ID a value: it uses the result only for its
  // columns and as a place to append to, and never reads existing rows.
  Query->SetSQLText(
      QStringLiteral("SELECT  *  FROM  SYS_PRINT_NAME_TABLE WHERE PRINT_ID = :PRINT_ID"));
  Query->RequestLive = true;
  UpdateSQL1 = new TUpdateSQL(this);
  UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
  UpdateSQL1->InsertSQL = {QStringLiteral("insert into SYS_PRINT_NAME_TABLE"),
                           QStringLiteral("  (PRINT_INDEX, PRINT_NAME, PRINT_TYPE, PRINT_ID)"),
                           QStringLiteral("values"),
                           QStringLiteral("  (:PRINT_INDEX, :PRINT_NAME, :PRINT_TYPE, :PRINT_ID)")};
  // The OLD_ parameters carry a row's values from before the change, so a row whose key columns
  // were changed can still be found.
  UpdateSQL1->ModifySQL = {
      QStringLiteral("update SYS_PRINT_NAME_TABLE"),
      QStringLiteral("set"),
      QStringLiteral("  PRINT_INDEX = :PRINT_INDEX,"),
      QStringLiteral("  PRINT_NAME = :PRINT_NAME,"),
      QStringLiteral("  PRINT_TYPE = :PRINT_TYPE,"),
      QStringLiteral("  PRINT_ID = :PRINT_ID"),
      QStringLiteral("where"),
      QStringLiteral("  PRINT_INDEX = :OLD_PRINT_INDEX and PRINT_ID = :OLD_PRINT_ID")};
  UpdateSQL1->DeleteSQL = {
      QStringLiteral("delete from SYS_PRINT_NAME_TABLE"), QStringLiteral("where"),
      QStringLiteral("  PRINT_INDEX = :OLD_PRINT_INDEX and PRINT_ID = :OLD_PRINT_ID")};
  Query->SetUpdateObject(UpdateSQL1);

  // All the inputs share one key handler, so Return moves through the form the same way
  // everywhere; the combo box takes a copy of it below.
  for (TQZEdit *edit : {QZEdit1, QZEdit4, QZEdit5, QZEdit2, QZEdit3}) {
    edit->OnKeyDown = [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
      QZEdit1KeyDown(sender, key, shift);
    };
  }
  QZComboBox1->OnKeyDown = QZEdit1->OnKeyDown;
  connect(Button_Ok, &QPushButton::clicked, this, &TEnrolForm::Button_OkClick);
  connect(Button_Close, &QPushButton::clicked, this, &TEnrolForm::Button_CloseClick);
  // Key preview: the window sees F3 and F4 before the focused control does.
  qApp->installEventFilter(this);
  // Has to come after the controls are made, because it colours the inputs and fills the combo
  // box.
  FormCreate();
}

TEnrolForm::~TEnrolForm() = default;

// Paints the picture in code, so no image file is needed. Heights follow the given size, while box
// widths and margins are fixed pixels.
QPixmap TEnrolForm::EnrolPicture(const QSize &size) {
  QPixmap picture(size);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(22, 60, 128));
  sky.setColorAt(1, QColor(120, 170, 220));
  painter.fillRect(picture.rect(), sky);
  // A shelf of archive boxes and an open register on the desk.
  const QColor boxes[] = {QColor(196, 150, 82), QColor(170, 120, 60), QColor(210, 172, 110)};
  // Integer arithmetic: a height of 210 gives 210 * 45 / 100 = 94.
  const int shelf = size.height() * 45 / 100;
  painter.fillRect(QRect(8, shelf, size.width() - 16, 5), QColor(70, 44, 20));
  // Boxes stand 22 pixels apart while their right edge stays clear of the margin. At width 150
  // they start at 14, 36, 58, 80 and 102; the next, at 124, would reach 142, past the limit of
  // 140, so five are drawn.
  for (int i = 0, x = 14; x + 18 < size.width() - 10; ++i, x += 22) {
    // Odd boxes start 6 pixels lower and are 6 shorter (38 instead of 44), so all of them still
    // rest on the shelf.
    const QRect box(x, shelf - 44 + (i % 2) * 6, 18, 44 - (i % 2) * 6);
    painter.fillRect(box, boxes[i % 3]);
    painter.fillRect(QRect(box.left() + 4, box.top() + 6, 10, 4), QColor(250, 244, 226));
  }
  const QRectF book(22, size.height() * 0.62, size.width() - 44, size.height() * 0.22);
  painter.setPen(QPen(QColor(60, 60, 60), 1));
  painter.setBrush(QColor(250, 250, 244));
  painter.drawRect(QRectF(book.left(), book.top(), book.width() / 2, book.height()));
  painter.drawRect(QRectF(book.center().x(), book.top(), book.width() / 2, book.height()));
  painter.setPen(QPen(QColor(150, 150, 170), 1));
  // Four ruled lines per page, at one to four fifths of the book's height; each pass draws the
  // left page's line and then the right page's.
  for (int line = 1; line < 5; ++line) {
    const double y = book.top() + line * book.height() / 5;
    painter.drawLine(QPointF(book.left() + 5, y), QPointF(book.center().x() - 5, y));
    painter.drawLine(QPointF(book.center().x() + 5, y), QPointF(book.right() - 5, y));
  }
  return picture;
}

void TEnrolForm::FormCreate() {
  for (TQZEdit *edit : {QZEdit1, QZEdit4, QZEdit5, QZEdit2, QZEdit3}) {
    qz::giveColours(edit, EditColor, FocusColor);
  }
  qz::giveColours(QZComboBox1, EditColor, FocusColor);
  QStringList items;
  for (const auto &method : qz::ime::installedInputMethods()) items << method.name;
  // Two blank entries follow the installed input methods, so the list is never empty, even where
  // none are installed.
  items << QString() << QString();
  QZComboBox1->SetItems(items);
}

void TEnrolForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Centring and FormShow belong to the first show only; a later show leaves the position and the
  // focus alone. The flag is set before the work, so a nested show event does not repeat it.
  if (!shown_) {
    shown_ = true;
    // Centred on the screen, not over an owner.
    if (QScreen *screen = this->screen()) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
    FormShow();
  }
}

void TEnrolForm::FormShow() { QZEdit1->setFocus(Qt::OtherFocusReason); }

void TEnrolForm::FormKeyDown(int &key, Qt::KeyboardModifiers) {
  // Function key codes are consecutive, so F1 + 2 is F3 and F1 + 3 is F4. Going through click()
  // means a disabled button ignores its key.
  if (key == qz::vk::F1 + 2) {
    Button_Ok->click();
  } else if (key == qz::vk::F1 + 3) {
    Button_Close->click();
  }
}

// Return goes to the next input instead of confirming. Clearing the key marks it as used; left
// alone, it could reach QDialog, where Return presses the default button.
void TEnrolForm::QZEdit1KeyDown(QObject *sender, int &key, Qt::KeyboardModifiers) {
  if (key != qz::vk::Return) return;
  qz::selectNext(this, qobject_cast<QWidget *>(sender), true);
  key = 0;
}

void TEnrolForm::Button_CloseClick() { done(qz::mrCancel); }

void TEnrolForm::reject() { Button_CloseClick(); }

// Reports one problem at a time: the first failing check shows its message, puts the focus on the
// edit concerned and ends the pass. The table's order is therefore the order in which the user is
// asked.
bool TEnrolForm::checkInputs() {
  const struct {
    TQZEdit *edit;
    const char *message;
  } required[] = {{QZEdit1, "必须输入单位名称"},
                  {QZEdit4, "必须输入用户编号"},
                  {QZEdit5, "必须输入用户姓名"},
                  {QZEdit2, "必须输入用户口令"},
                  {QZEdit3, "必须确认用户口令"}};
  for (const auto &check : required) {
    // Spaces alone count as missing, since the values are stored trimmed.
    if (!check.edit->Text().trimmed().isEmpty()) continue;
    ShowPromptMessage(QString::fromUtf8(check.message));
    check.edit->setFocus(Qt::OtherFocusReason);
    return false;
  }
  // Compared trimmed because Button_OkClick hashes the trimmed password: "abc " and "abc" agree
  // here, and "abc" is what gets hashed.
  if (QZEdit2->Text().trimmed() != QZEdit3->Text().trimmed()) {
    ShowPromptMessage(QStringLiteral("口令确认错误"));
    QZEdit2->setFocus(Qt::OtherFocusReason);
    return false;
  }
  return true;
}

// Works for a first and a repeated enrolment: the count decides between renaming what is there and
// inserting a first row.
bool TEnrolForm::registerCompany(const QString &companyName) {
  const double count =
      GetSqlNumber(kDb, QStringLiteral("SELECT COUNT(COMPANY_ID) FROM SYS_COMPANY_TABLE "));
  // With a count of 0 the row '000001' is inserted; with 1 only the name changes and the existing
  // id stays. QuotedStr adds the quotes and doubles any inside the name, so an apostrophe does not
  // end the literal.
  const QString sql =
      count > 0
          ? QStringLiteral("UPDATE SYS_COMPANY_TABLE SET COMPANY_NAME = ") + QuotedStr(companyName)
          : QStringLiteral(
                "INSERT INTO SYS_COMPANY_TABLE (COMPANY_ID,COMPANY_NAME) VALUES "
                "('000001',") +
                QuotedStr(companyName) + ")";
  if (ExecSql(kDb, sql)) return true;
  ShowPromptMessage(QStringLiteral("单位名称注册错误"));
  return false;
}

bool TEnrolForm::registerAdministrator(const QString &userId, const QString &userName,
                                       const QString &password) {
  // Clears an earlier user with this id, so that enrolling the same id again does not collide with
  // the old row. The result is not looked at; success is judged by the insert below.
  ExecSql(kDb, QStringLiteral("DELETE FROM SYS_USER_TABLE WHERE USE_ID = ") + QuotedStr(userId));
  // Only the password's hash is stored.
  QString hash;
  try {
    hash = qz::passwords::hashPassword(password);
  } catch (const std::exception &) {
    // An empty hash marks the failure. The && below then skips the insert, so no user is written
    // without a password hash, and the user sees the same message as for a failed insert.
    hash.clear();
  }
  // The new user is recorded as his own creator, with today's date, since no other user is logged
  // in at this point.
  const bool written =
      !hash.isEmpty() &&
      ExecSql(kDb,
              QStringLiteral("INSERT INTO SYS_USER_TABLE (USE_PASSWORD,USE_ID,USE_NAME,SYS_USER,"
                             "STOP_RIGHT,CREATE_NAME,CREATE_DATE) VALUES (") +
                  QuotedStr(hash) + "," + QuotedStr(userId) + "," + QuotedStr(userName) +
                  QStringLiteral(",'是','有效',") + QuotedStr(userName) + "," +
                  SqlDateLiteral(TodayText) + ")");
  if (written) return true;
  ShowPromptMessage(QStringLiteral("用户注册错误"));
  return false;
}

void TEnrolForm::grantAllRights(const QString &userId) {
  // Every user loses the rights: the enrolment makes a fresh start with one administrator.
  if (!ExecSql(kDb, QStringLiteral("DELETE FROM SYS_RIGHT_TABLE"))) return;
  // One row per pair, eleven in all, each with the seven rights set to '是'. The first pair gives
  // COMPOSE_ID 1 and PROGRAM_ID 1. This is reached only when the old rights were deleted, so old
  // and new rows do not mix.
  for (const auto &program : kPrograms) {
    ExecSql(kDb, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE (USE_ID,COMPOSE_ID,PROGRAM_ID,"
                                "ADD_RIGHT,EDIT_RIGHT,DElETE_RIGHT,BROWSE_RIGHT,PRINT_RIGHT,"
                                "VERIFY_RIGHT,CURRENCY_RIGHT) VALUES (") +
                     QuotedStr(userId) + "," + QString::number(program[0]) + "," +
                     QString::number(program[1]) +
                     QStringLiteral(",'是','是','是','是','是','是','是')"));
  }
}

// Appends the default rows one by one while QZThread shows the progress. Failures derived from
// std::exception end here with a message, so the caller carries on with the enrolment either way.
void TEnrolForm::writePrintNames() {
  Query->DatabaseName = kDb;
  try {
    Query->Open();
    QZThread->SetMax(4);
    QZThread->SetProgressBar1(true);
    QZThread->SetPosition(0);
    QZThread->Start();
    int position = 0;
    for (const TDefaultPrintName &row : DefaultPrintNames()) {
      QZThread->SetPosition(++position);
      Query->Append();
      Query->FieldByName(QStringLiteral("PRINT_ID"))->SetAsString(row.PrintId);
      Query->FieldByName(QStringLiteral("PRINT_INDEX"))->SetAsString(row.PrintIndex);
      Query->FieldByName(QStringLiteral("PRINT_NAME"))->SetAsString(row.PrintName);
      Query->FieldByName(QStringLiteral("PRINT_TYPE"))->SetAsString(row.PrintType);
      Query->Post();
    }
  } catch (const std::exception &) {
    // The rows posted before the failure stay.
    if (qz::db::isEditing(Query->State())) Query->Cancel();
    Query->Close();
    QZThread->Finish();
    ShowPromptMessage(QStringLiteral("报表建立过程发生错误"));
  }
  // True only when the loop ran to its end: the handler above has already closed the query and
  // finished the progress, and this test keeps that from happening twice.
  if (Query->Active()) {
    Query->Close();
    QZThread->Finish();
  }
}

void TEnrolForm::Button_OkClick() {
  if (!checkInputs()) return;
  const QString companyName = QZEdit1->Text().trimmed();
  // The edit upper-cases as it is typed; a text that arrived another way is upper-cased here.
  const QString typedId = QZEdit4->Text().toUpper();
  const QString userId = typedId.trimmed();
  const QString typedName = QZEdit5->Text();
  const QString userName = typedName.trimmed();
  const QString password = QZEdit2->Text().trimmed();
  // Each step shows its own message when it fails, so returning is enough; the dialog stays open
  // with the typed values for another try.
  if (!registerCompany(companyName)) return;
  if (!registerAdministrator(userId, userName, password)) return;

  // The session is filled only once both the organisation and the user are stored, and before the
  // numbering dialog opens, so that dialog already runs with the new administrator as the current
  // user.
  IsSystemAdmin = true;
  CurrentUserName = userName;
  CurrentUserId = userId;
  CurrentImeName = QZComboBox1->Text();
  StartedByEnrolment = true;
  StoreRegistryString(QStringLiteral("VIDerozuraImes"), QZComboBox1->Text());
  CompanyName = companyName;
  grantAllRights(userId);

  // Only hidden, not closed: the inputs are still read below, and done() sets the result at the
  // end. While hidden, eventFilter previews no keys, so F3 in the numbering dialog cannot start a
  // second enrolment.
  hide();
  {
    // The inner block frees the numbering dialog before the message appears. Its result is
    // ignored, so cancelling it does not undo the enrolment.
    TSetAutoIDForm autoId;
    qz::execDialog(autoId);
  }
  qz::MessageRequest request;
  request.title = QStringLiteral("提示信息");
  request.text = QStringLiteral("您的用户名称是：") + typedName + QStringLiteral("\n\r") +
                 QStringLiteral("用户编号是：") + typedId;
  request.icon = qz::MessageIcon::Warning;
  qz::showMessageBox(request);

  writePrintNames();
  // Reached even when the catalogue could not be written; the administrator exists by then, so the
  // enrolment counts as done.
  done(qz::mrOk);
  // Nothing names a help file yet; an empty name opens nothing.
  if (!HelpFileName.isEmpty() && QFileInfo::exists(HelpFileName))
    qz::desktop::openTarget(HelpFileName);
}

// Installed on the application, this sees the events of every object; the visibility test and
// isPreviewedKeyPress narrow them down to key presses meant for this window.
bool TEnrolForm::eventFilter(QObject *watched, QEvent *event) {
  if (isVisible() && qz::isPreviewedKeyPress(this, watched, event)) {
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    // A code of 0 means there is no key to offer, so FormKeyDown is skipped. Otherwise the handler
    // works on this copy, and the event itself is not changed.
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
#include "moc_EnrolFormUnit.cpp"
