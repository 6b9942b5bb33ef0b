// The detail-level title dialog over the real main window: the title written into both program
// names, the session titles and the main window's menu items, labels and tool button, and read
// back by the next main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTest>
#include <memory>

#include "library/QZEditUnit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "shell/MainFormUnit.h"
#include "structure/SetTitleNameFormUnit.h"
#include "tests/structure/support/DetailDefinitionTest.h"

namespace {

class DetailTitleDialog : public qz::test::DetailDefinitionTest {
 protected:
  void SetUp() override {
    DetailDefinitionTest::SetUp();
    IsSystemAdmin = true;
    makeMainWindow();
  }
  void TearDown() override {
    qz::app::setMainForm(nullptr);
    main_.reset();
    DetailDefinitionTest::TearDown();
  }
  // The main window as the program start makes it: it reads the title at its creation.
  TMainForm &makeMainWindow() {
    qz::app::setMainForm(nullptr);
    main_.reset();
    main_ = std::make_unique<TMainForm>();
    qz::app::setMainForm(main_.get());
    return *main_;
  }
  QString programName(int id) {
    return scalar(QString("SELECT PROGRAM_NAME FROM SYS_PROGRAM_TABLE WHERE COMPOSE_ID = 1 AND "
                          "PROGRAM_ID = %1")
                      .arg(id))
        .toString();
  }
  // Shows the dialog modally and hands it to `drive`; the dialog's modal result.
  int runDialog(const std::function<void(TSetTitleNameForm &)> &drive) {
    TSetTitleNameForm dialog;
    dialog.DoCreate();
    responder().onDialog([&](QDialog &) {
      dialog.show();
      drive(dialog);
      return dialog.result();
    });
    return dialog.ShowModal();
  }
  // What the main window shows of the title.
  QStringList mainCaptions() {
    return {main_->N1->text(), main_->Label43->text(), main_->ToolButton5->toolTip(),
            main_->N32->text(), main_->Label2->text()};
  }
  static QStringList captionsOf(const QString &title) {
    return {title + "查询管理", title + "查询管理", title + "查询管理", title + "电子文档查询",
            title + "电子文档查询管理"};
  }

  std::unique_ptr<TMainForm> main_;
};

TEST_F(DetailTitleDialog, ANewTitleReachesTheProgramsTheSessionAndTheMainWindow) {
  EXPECT_EQ(DetailKindName, QString("档案明细资料"));
  EXPECT_EQ(mainCaptions(), captionsOf("档案明细资料"));
  const int result = runDialog([](TSetTitleNameForm &d) {
    EXPECT_EQ(d.windowTitle(), QString("标题编辑修改窗口"));
    EXPECT_EQ(d.size(), QSize(301, 153));
    EXPECT_EQ(d.QZEdit1->Text(), QString("档案明细资料"));
    EXPECT_EQ(d.focusWidget(), d.QZEdit1);
    qz::test::grabToPng(&d, "detail_title_dialog");
    d.QZEdit1->SetText("  卷内文件 ");
    d.Button_ok->click();
  });
  EXPECT_EQ(result, int(qz::mrOk));
  EXPECT_EQ(programName(3), QString("卷内文件查询管理"));
  EXPECT_EQ(programName(5), QString("卷内文件电子文档查询"));
  EXPECT_EQ(DetailKindName, QString("卷内文件"));
  EXPECT_EQ(DetailQueryTitle, QString("卷内文件查询管理"));
  EXPECT_EQ(FileQueryTitle, QString("卷内文件电子文档查询"));
  EXPECT_EQ(mainCaptions(), captionsOf("卷内文件"));

  // The next start reads the title back.
  DetailKindName.clear();
  DetailQueryTitle.clear();
  FileQueryTitle.clear();
  makeMainWindow();
  EXPECT_EQ(DetailKindName, QString("卷内文件"));
  EXPECT_EQ(FileQueryTitle, QString("卷内文件电子文档查询"));
  EXPECT_EQ(mainCaptions(), captionsOf("卷内文件"));
}

TEST_F(DetailTitleDialog, RefusedTitlesChangeNothing) {
  struct Row {
    const char *title, *message;
  };
  const Row rows[] = {{"   ", "必须输入标题"},
                      {"档案借阅记录", "程序名称重复：档案借阅记录查询管理"},
                      {"档案电子文档", "程序名称重复：档案电子文档查询管理"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.message);
    const int result = runDialog([&](TSetTitleNameForm &d) {
      d.QZEdit1->SetText(QString::fromUtf8(r.title));
      responder().answer(QString::fromUtf8(r.message), qz::mrOk);
      d.Button_ok->click();
      EXPECT_TRUE(d.isVisible());
      EXPECT_EQ(d.focusWidget(), d.QZEdit1);
      d.Button_Close->click();
    });
    EXPECT_EQ(result, int(qz::mrCancel));
    EXPECT_EQ(programName(3), QString("档案明细资料查询管理"));
    EXPECT_EQ(programName(5), QString("档案明细资料电子文档查询"));
    EXPECT_EQ(DetailKindName, QString("档案明细资料"));
    EXPECT_EQ(mainCaptions(), captionsOf("档案明细资料"));
  }
}

TEST_F(DetailTitleDialog, AFailedRenameIsReportedAndKeepsTheOldTitle) {
  // Program 3 without a name: its title and captions stay; program 5 is written again with the
  // title that stands, and the user is told that the title was not saved.
  db().Execute(
      "UPDATE SYS_PROGRAM_TABLE SET PROGRAM_NAME = NULL WHERE COMPOSE_ID = 1 AND "
      "PROGRAM_ID = 3");
  makeMainWindow();
  const QStringList before = mainCaptions();
  runDialog([&](TSetTitleNameForm &d) {
    d.QZEdit1->SetText("卷内文件");
    responder().answer("标题保存错误", qz::mrOk);
    d.Button_ok->click();
    EXPECT_TRUE(d.isVisible());
    d.Button_Close->click();
  });
  EXPECT_EQ(DetailKindName, QString("档案明细资料"));
  EXPECT_EQ(programName(5), QString("档案明细资料电子文档查询"));
  EXPECT_EQ(mainCaptions(), before);
}

TEST_F(DetailTitleDialog, EscSavesAndCloseChangesNothing) {
  int result = runDialog([](TSetTitleNameForm &d) {
    d.QZEdit1->SetText("案卷");
    d.Button_Close->click();
  });
  EXPECT_EQ(result, int(qz::mrCancel));
  EXPECT_EQ(DetailKindName, QString("档案明细资料"));

  result = runDialog([](TSetTitleNameForm &d) {
    d.QZEdit1->SetText("案卷");
    QTest::keyClick(d.QZEdit1, Qt::Key_Escape);
  });
  EXPECT_EQ(result, int(qz::mrOk));
  EXPECT_EQ(DetailKindName, QString("案卷"));
  EXPECT_EQ(programName(3), QString("案卷查询管理"));
  EXPECT_EQ(mainCaptions(), captionsOf("案卷"));

  // The title box takes at most 18 bytes of typed text.
  runDialog([](TSetTitleNameForm &d) {
    EXPECT_EQ(d.QZEdit1->MaxLength(), 18);
    d.QZEdit1->clear();
    d.QZEdit1->setFocus();
    for (const QChar ch : QString("一二三四五六七八九十"))
      QTest::sendKeyEvent(QTest::Click, d.QZEdit1, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    EXPECT_EQ(d.QZEdit1->Text(), QString("一二三四五六七八九"));
    EXPECT_EQ(d.QZEdit1->ColorOnFocus, EditColor);
    d.Button_Close->click();
  });
}

}  // namespace
