#pragma once
// Fixture for the main window: the data module on this test's data folder (the alias pointing
// there), rows put in before the window is made, rights and settings of the current user, a
// function window that records how it was opened, and the main window made and shown as the
// program start does.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>

#include "library/QZFun.h"
#include "platform/core/AppPaths.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"
#include "shell/DMUnit.h"
#include "shell/MainFormUnit.h"
#include "shell/QZChildUnit.h"
#include "shell/QZMainUnit.h"
#include "tests/support/ProgramDbTest.h"

namespace qz::test {

// A function window as the menu opens them: its companion attached, freed when closed; it
// keeps the preset it was made with.
class RecordingWindow : public QWidget {
 public:
  RecordingWindow(QWidget *owner, const TWindowPreset &preset)
      : QWidget(owner, Qt::Window), Preset(preset) {
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 420);
    QZChild = new TQZChild(this);
    QZChild->Attach();
  }
  TQZChild *QZChild;
  TWindowPreset Preset;
};

class MainFormTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    CurrentUserId = QStringLiteral("0001");
    CurrentUserName = QStringLiteral("张三");
    IsSystemAdmin = false;
    dm_ = std::make_unique<TDM>();
    dm_->MainDatabase->Open();
    // No backup offer unless a test asks for it.
    setSetting("不自动数据备份", "是");
  }
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (dynamic_cast<RecordingWindow *>(w)) delete w;
    processEvents();
    main_.reset();
    processEvents();
    for (const QString &name : installed_) InstallFunctionWindow(name, {});
    dm_.reset();
    ProgramDbTest::TearDown();
  }

  // A statement on the program's database (the data module's connection).
  void run(const QString &sql) {
    TDatabase *db = dm_->MainDatabase;
    if (!db->Connected()) db->Open();
    db->Execute(sql);
  }
  void setSetting(const QString &name, const QString &value) {
    run("DELETE FROM SYS_ID_TABLE WHERE NAME_ID = " + QuotedStr(name));
    run("INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES (" + QuotedStr(name) + ", " +
        QuotedStr(value) + ")");
  }
  // The browse right of the current user on a program of a group (1 档案管理, 2 系统管理).
  void grantBrowse(int composeId, int programId, const QString &userId = QString()) {
    run(QStringLiteral("INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, "
                       "BROWSE_RIGHT) VALUES (%1, %2, %3, '是', '是')")
            .arg(QuotedStr(userId.isEmpty() ? CurrentUserId : userId))
            .arg(composeId)
            .arg(programId));
  }
  void grantAllBrowse() {
    for (int p = 1; p <= 9; ++p) grantBrowse(1, p);
    for (int p = 1; p <= 2; ++p) grantBrowse(2, p);
  }
  void setRegistry(const QString &name, const QString &value) {
    QSettings settings(qz::paths::registryFile(), QSettings::IniFormat);
    settings.setValue("SOFTWARE/ZADEZERIRI/" + name, value);
    settings.sync();
  }
  QString registry(const QString &name) {
    QSettings settings(qz::paths::registryFile(), QSettings::IniFormat);
    return settings.value("SOFTWARE/ZADEZERIRI/" + name).toString();
  }

  // Installs RecordingWindow under a form name, for this test only.
  void installRecordingWindow(const QString &formName) {
    installed_ << formName;
    InstallFunctionWindow(formName, [this](QWidget *owner, const TWindowPreset &preset) {
      auto *window = new RecordingWindow(owner, preset);
      made_ << window;
      return window;
    });
  }

  // The main window as the program start makes it (before the login).
  TMainForm &create() {
    main_ = std::make_unique<TMainForm>();
    qz::app::setMainForm(main_.get());
    return *main_;
  }
  // Made and shown as after the login: the first show runs the offer and the reminders.
  TMainForm &createAndShow(const QSize &size = QSize(1280, 860)) {
    create();
    main_->setWindowState(Qt::WindowNoState);
    main_->resize(size);
    main_->show();
    processEvents();
    return *main_;
  }

  QStringList openWindowEntries() const {
    QStringList out;
    if (QAction *item = main_->QZMain->OpenWindowsItem(); item && item->menu())
      for (QAction *a : item->menu()->actions()) out << a->text();
    return out;
  }

  std::unique_ptr<TDM> dm_;
  std::unique_ptr<TMainForm> main_;
  QStringList installed_;
  QList<QPointer<RecordingWindow>> made_;
};

}  // namespace qz::test
