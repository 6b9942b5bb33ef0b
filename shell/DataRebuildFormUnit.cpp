/*
 * Guides the user through a repair of the main database in two steps that run on the window's own
 * thread. Button_okClick first has BackupBeforeRepair close the database and copy its directory,
 * and goes on to RepairTables only if that returned true. RepairTables recreates lost tables, then
 * verifies the others and rebuilds where needed. Problems are gathered in LastMessages, which
 * decides at the end between the success message and the list window.
 */
#include "shell/DataRebuildFormUnit.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "library/OpenDirDialogUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"
#include "platform/db/TableUtility.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScreenCursor.h"
#include "shell/ErrorMsgFormUnit.h"

namespace {

const char *const Separator = "---------------------------------------------------";

// Looks the database up by name on each call and throws when it is not registered, so callers can
// use the reference without a null test.
TDatabase &mainDatabase() {
  TDatabase *db = TDatabase::FindDatabase(QString::fromLatin1(qz::db::MainDatabaseName));
  if (!db) throw EDatabaseError(QStringLiteral("没有找到数据库: ") + qz::db::MainDatabaseName);
  return *db;
}

QLabel *redLabel(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setWordWrap(true);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, Qt::red);
  label->setPalette(p);
  return label;
}

}  // namespace

// With these hints the title bar has a caption but no close button.
TDataRebuildForm::TDataRebuildForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("DataRebuildForm");
  setWindowTitle(QStringLiteral("数据修复管理窗口"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel2 = new QFrame(Panel1);
  Panel2->setObjectName("Panel2");
  Panel2->setFrameShape(QFrame::Panel);
  Panel2->setFrameShadow(QFrame::Sunken);
  Label1 = redLabel(
      QStringLiteral("如果数据库文件损坏，可在此按修复按钮修复数据，如果数据库能正常备份，"
                     "就说明数据库文件是好的，就不要使用数据修复功能，以免修复过程发生错误后，"
                     "影响系统使用！修复前请先将软件安装目录下的data文件夹复制到其他地方备份下,"
                     "如果修复失败用备份的data文件做手工修复!!!"),
      Panel2);
  Label1->setObjectName("Label1");
  Label2 = new QLabel(QStringLiteral("修复进度:"), Panel2);
  Label2->setObjectName("Label2");
  PBProgressBar = new QProgressBar(Panel2);
  PBProgressBar->setObjectName("PBProgressBar");
  PBProgressBar->setFixedWidth(265);
  PBProgressBar->setTextVisible(false);
  Label3 = redLabel(QStringLiteral("到软件所在的目录下的data目录,把data目录复制到其他地方作个备份,"
                                   "然后用系统管理菜单下的数据修复!"),
                    Panel1);
  Label3->setObjectName("Label3");

  // The progress line takes the place of the warning while a repair runs.
  auto *progress = new QHBoxLayout;
  progress->setContentsMargins(0, 0, 0, 0);
  progress->addStretch();
  progress->addWidget(Label2);
  progress->addWidget(PBProgressBar);
  progress->addStretch();
  auto *inner = new QGridLayout(Panel2);
  inner->setContentsMargins(10, 8, 10, 8);
  // The warning and the progress line share cell 0,0 and would be drawn over each other, so
  // whoever shows one must hide the other.
  inner->addWidget(Label1, 0, 0);
  inner->addLayout(progress, 0, 0, Qt::AlignVCenter);

  auto *upper = new QVBoxLayout(Panel1);
  upper->setContentsMargins(8, 8, 8, 4);
  upper->setSpacing(8);
  upper->addWidget(Panel2, 1);
  upper->addWidget(Label3);

  Panel3 = new QWidget(this);
  Panel3->setObjectName("Panel3");
  Button_ok = new QPushButton(QStringLiteral("修复"), Panel3);
  Button_ok->setObjectName("Button_ok");
  Button_Close = new QPushButton(QStringLiteral("关闭"), Panel3);
  Button_Close->setObjectName("Button_Close");
  for (QPushButton *b : {Button_ok, Button_Close}) {
    // In a dialog, push buttons are auto-default unless told otherwise, and the Enter key could
    // then start a repair.
    b->setAutoDefault(false);
    b->setFixedSize(75, 25);
  }
  connect(Button_ok, &QPushButton::clicked, this, &TDataRebuildForm::Button_okClick);
  connect(Button_Close, &QPushButton::clicked, this, &TDataRebuildForm::Button_CloseClick);
  auto *lower = new QHBoxLayout(Panel3);
  lower->setContentsMargins(8, 4, 8, 8);
  lower->addStretch();
  lower->addWidget(Button_ok);
  lower->addSpacing(60);
  lower->addWidget(Button_Close);
  lower->addStretch();

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1, 1);
  layout->addWidget(Panel3);

  Label2->hide();
  PBProgressBar->hide();
  resize(383, 228);
}

// RepairTables leaves the progress line visible when it ends, so each new showing goes back to the
// warning.
void TDataRebuildForm::showEvent(QShowEvent *event) {
  Label1->show();
  Label2->hide();
  PBProgressBar->hide();
  QDialog::showEvent(event);
}

void TDataRebuildForm::changeEvent(QEvent *event) {
  // Qt sends this event both when the window gains and when it loses activation; the second test
  // lets only the gain set ActiveWindowId.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) ActiveWindowId = 30;
  QDialog::changeEvent(event);
}

void TDataRebuildForm::Button_okClick() {
  // Nothing else may start from this window while a copy or a repair is under way.
  Button_ok->setEnabled(false);
  Button_Close->setEnabled(false);
  // The guard also runs when mainDatabase throws or RepairTables passes an error on, so the
  // buttons do not stay disabled.
  const auto enable = qScopeGuard([this] {
    Button_ok->setEnabled(true);
    Button_Close->setEnabled(true);
  });
  if (BackupBeforeRepair()) RepairTables();
}

void TDataRebuildForm::Button_CloseClick() { done(qz::mrCancel); }

bool TDataRebuildForm::BackupBeforeRepair() {
  TDatabase &db = mainDatabase();
  db.CloseDataSets();
  db.KeepConnection = true;
  // The copy is of a closed file: complete, with no journal beside it.
  db.Close();
  ShowPromptMessage(QStringLiteral("修复前需要备份一下数据库文件,请选择保存备份文件的位置"));
  TOpenDirDialog dialog;
  // Cancelling the folder choice returns false without a message, and the caller then skips the
  // repair.
  if (!dialog.Execute()) return false;
  // The name is joined directly to GetDirectory(), which therefore has to end with a separator.
  // The time is written with a dot, as in "2024-11-20 09.05", because Windows allows no colon in
  // file names. It goes down to the minute, so two copies into one folder within the same minute
  // get the same name.
  const QString copy =
      dialog.GetDirectory() + QStringLiteral("档案管理系统") + QStringLiteral("数据修复前") +
      qz::clock::now().toString(QStringLiteral("yyyy-MM-dd hh.mm")) + QStringLiteral("备份文件");
  // Without a data directory there is nothing to copy, and nothing to repair either.
  if (DatabaseDir.isEmpty() || !QFileInfo(DatabaseDir).isDir() || !CopyFolder(DatabaseDir, copy)) {
    // One message covers three cases: no data directory set, a path that is not a directory, and a
    // copy that failed.
    ShowPromptMessage(QStringLiteral("数据库文件备份失败"));
    return false;
  }
  // Set only after a complete copy, so a failed or cancelled attempt leaves the previous folder
  // here.
  LastCopyFolder = copy;
  ShowPromptMessage(QStringLiteral("数据库文件成功备份到：") + copy);
  return true;
}

void TDataRebuildForm::RepairTables() {
  Label1->hide();
  Label2->show();
  PBProgressBar->show();
  // The work below does not return to the event loop, so the swap to the progress line is painted
  // at once.
  Panel2->repaint();
  LastMessages.clear();

  TDatabase &db = mainDatabase();
  // The file may lack tables: the repair opens it all the same and makes them again.
  QScopedValueRollback allowMissing(db.AllowMissingTables, true);
  const QStringList tables = qz::db::databaseTables(db);
  PBProgressBar->setMinimum(0);
  PBProgressBar->setValue(0);
  // The bar is set to the index of the table just finished: 12 tables give a maximum of 11,
  // reached after the last one. qMax keeps an empty list from giving -1. With one table or none
  // the range is 0 to 0, which Qt shows as a busy indicator.
  PBProgressBar->setMaximum(qMax(0, int(tables.size()) - 1));
  qz::setScreenCursor(qz::ScreenCursor::HourGlass);
  TErrorMsgForm messages(this);
  // The separator goes only into the window; LastMessages gets the bare line, so its size is the
  // number of problems.
  auto list = [&](const QString &line) {
    messages.Memo1->appendPlainText(line);
    messages.Memo1->appendPlainText(QString::fromLatin1(Separator));
    LastMessages << line;
  };
  // Opens nothing when no line was gathered, so an error raised before the first problem does not
  // bring up an empty list.
  auto showList = [&] {
    if (LastMessages.isEmpty()) return;
    messages.raise();
    qz::execDialog(messages);
  };

  try {
    // A table the file lost comes back empty: its rows are only in the copy.
    for (const QString &table : qz::db::recreateMissingTables(db))
      list(table + QStringLiteral(" 数据文件丢失，已重新建立空的数据文件！"));
    // A table recreated above has already been listed, so the run ends with the list even if
    // everything verifies here.
    for (int i = 0; i < tables.size(); ++i) {
      const QString &table = tables[i];
      // A table that verifies is left untouched. For one that fails, the structure is tested
      // first, and an unreadable one is listed without trying a rebuild.
      if (!qz::db::verifyTable(db, table).ok) {
        if (!qz::db::tableStructureReadable(db, table)) {
          list(table + QStringLiteral(" 数据文件数据结构错误，不能修复！"));
        } else {
          // A table that verifies again but lost rows on damaged pages is not mended: the
          // copy made before the repair still holds them.
          bool everyRowKept = true;
          // The flag counts only when rebuildTable returned true. A result of true with
          // everyRowKept false is still listed as failed.
          if (!qz::db::rebuildTable(db, table, &everyRowKept) || !everyRowKept) {
            list(table + QStringLiteral(" 数据文件修复失败！"));
          }
        }
      }
      PBProgressBar->setValue(i);
      PBProgressBar->repaint();
    }
  } catch (...) {
    // The cursor is reset before the list opens, since the user has to work in that window. The
    // bare throw then passes on the original exception with its type.
    qz::setScreenCursor(qz::ScreenCursor::Default);
    showList();
    Panel2->repaint();
    throw;
  }
  qz::setScreenCursor(qz::ScreenCursor::Default);
  // An empty list means that nothing was recreated and that each failing table was rebuilt with
  // its rows kept.
  if (LastMessages.isEmpty())
    ShowPromptMessage(QStringLiteral("数据库文件修复完成"));
  else
    showList();
  Panel2->repaint();
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_DataRebuildFormUnit.cpp"
