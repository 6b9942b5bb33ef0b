// The user list printed into a PDF file as a user prints it (the print dialog set to a PDF
// file), read by pdftotext and pdffonts: the Chinese caption and the column titles on each page,
// each user's id and name on the page that lists them, the footer, all as the characters
// printed, in an embedded CJK face.
#include <QMainWindow>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>

#include "platform/print/QRPrinter.h"
#include "platform/core/Clock.h"
#include "shell/ListPreview.h"
#include "shell/UserFormUnit.h"
#include "tests/shell/support/UsersTest.h"
#include "tests/support/OutsideReaders.h"

namespace {

using qz::test::PdfFont;

class UserListPdf : public qz::test::UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    RefreshToday();
    db();
    CurrentUserId = "A01";
    CurrentUserName = "张三";
    IsSystemAdmin = true;
    addUser("A01", "张三", "adminpw", true);
    addUser("B02", "李四", "userpw", false, false);
    for (int i = 3; i <= 40; ++i)
      addUser(QString("U%1").arg(i, 2, 10, QChar('0')), QString("用户%1").arg(i), "pw");
    exec("UPDATE SYS_USER_TABLE SET CREATE_DATE = '2024-01-02', NOTE = '备注'");
    SetListPreviewOpener([this](const TListPreviewRequest &request) {
      printer = request.Printer;
      return nullptr;
    });
    main_ = std::make_unique<QMainWindow>();
    main_->resize(1000, 700);
  }
  void TearDown() override {
    delete form.data();
    main_.reset();
    SetListPreviewOpener(nullptr);
    UsersTest::TearDown();
  }

  // The list's pages printed through the print dialog into `pdf`.
  void printList(const QString &pdf) {
    form = TForm::Create<TUserForm>(main_.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QTest::keyClick(form->focusWidget(), Qt::Key_F11);
    ASSERT_TRUE(printer);
    responder().onDialog([pdf](QDialog &dialog) {
      auto *print = qobject_cast<QPrintDialog *>(&dialog);
      if (!print) return int(QDialog::Rejected);
      print->printer()->setOutputFormat(QPrinter::PdfFormat);
      print->printer()->setOutputFileName(pdf);
      return int(QDialog::Accepted);
    });
    ASSERT_TRUE(printer->PrintWithDialog(form));
  }

  std::unique_ptr<QMainWindow> main_;
  QPointer<TUserForm> form;
  std::shared_ptr<TQRPrinter> printer;
};

TEST_F(UserListPdf, EveryPageReadsAsPrinted) {
  const QString pdf = tempPath() + "/用户列表.pdf";
  printList(pdf);
  int pages = 0;
  ASSERT_TRUE(qz::test::pdfPages(pdf, &pages));
  ASSERT_EQ(pages, 2);

  const QStringList everyPage{"用户列表", "用户编号", "用户姓名",           "用户状态",
                              "备注",     "注册日期", "打印日期:2024-03-05"};
  struct Page {
    int number;
    QStringList shown, notShown;
  } cases[] = {
      {1, {"A01", "张三", "B02", "李四", "停用", "U38", "用户38", "第:1页", "共:2页"}, {"用户39"}},
      {2, {"U39", "用户39", "U40", "用户40", "第:2页", "共:2页"}, {"张三", "用户38"}},
  };
  for (const Page &page : cases) {
    QString text;
    ASSERT_TRUE(qz::test::pdfText(pdf, page.number, &text));
    for (const QString &s : everyPage + page.shown)
      EXPECT_TRUE(text.contains(s)) << "page " << page.number << ": " << s.toStdString() << " in\n"
                                    << text.toStdString();
    for (const QString &s : page.notShown)
      EXPECT_FALSE(text.contains(s)) << "page " << page.number << ": " << s.toStdString();
  }

  QList<PdfFont> fonts;
  ASSERT_TRUE(qz::test::pdfFonts(pdf, &fonts));
  ASSERT_FALSE(fonts.isEmpty());
  for (const PdfFont &f : fonts) {
    EXPECT_TRUE(f.name.contains("CJK")) << f.name.toStdString();
    EXPECT_TRUE(f.embedded) << f.name.toStdString();
    EXPECT_TRUE(f.toUnicode) << f.name.toStdString();
  }
}

}  // namespace
