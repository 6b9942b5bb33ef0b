// The category outline print: the choice, the outline rows depth first in 序号 order with their
// numbers or running numbers, the two reports with their pages and footers, the preview window
// with its export, a cancelled choice and an empty tree.
#include <QApplication>
#include <QRadioButton>
#include <QRegularExpression>

#include "library/QZTreeViewUnit.h"
#include "library/SelectItemFormUnit.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/print/QRPreview.h"
#include "platform/ui/RadioGroup.h"
#include "reports/OwnPrintForm.h"
#include "tests/structure/support/CategoryTest.h"

namespace {

using qz::test::CategoryTest;

QStringList pageTexts(const TQRPrinter &printer, int page) {
  QStringList out;
  for (const TQRPageItem &item : printer.Page(page).Items)
    if (item.kind == TQRPageItem::TextItem) out << item.Text;
  return out;
}

class ArchiveTypeOutline : public CategoryTest {
 protected:
  void SetUp() override {
    CategoryTest::SetUp();
    grant();
  }
  // Answers the print choice with item 1 or 2, or cancels it (0).
  void choose(int item) {
    responder().onDialog([item](QDialog &d) {
      auto &choice = static_cast<TRadioChoiceForm &>(d);
      EXPECT_EQ(d.windowTitle(), QString("打印选择窗口"));
      EXPECT_EQ(choice.RadioGroup->Items(), (QStringList{"不打印序号", "打印序号"}));
      if (item == 0) {
        d.close();
        return d.result();
      }
      choice.RadioGroup->Button(item - 1)->click();
      choice.Button_ok->click();
      return d.result();
    });
  }
  // The print query's rows as "name|note|order".
  QStringList outline() {
    QStringList rows;
    TQZQuery *q = form->QyPrint;
    for (q->First(); !q->Eof(); q->Next())
      rows << q->FieldByName("NODE_NAME")->AsString() + "|" + q->FieldByName("NOTE")->AsString() +
                  "|" + q->FieldByName("ORDER_ID")->AsString();
    return rows;
  }
  QStringList names() {
    QStringList out;
    for (const QString &row : outline()) out << row.section('|', 0, 0);
    return out;
  }
  void print(int item) {
    choose(item);
    click(form->button_print);
  }
  // A small tree: ten first-level categories, the first with two children (the first of them
  // with one of its own), the tenth with one; 序号 not in code order.
  void smallTree() {
    const QStringList first = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
    for (int i = 0; i < 10; ++i)
      addCategory(QString("%1").arg(i + 1, 3, 10, QChar('0')), first[i], "G001", i + 1,
                  i == 0 ? QVariant("第一类") : QVariant());
    addCategory("001001", "甲二", "001", 2);
    addCategory("001002", "甲一", "001", 1, "先印");
    addCategory("001002001", "甲一一", "001002", 1);
    addCategory("010001", "癸一", "010", 1);
  }
};

TEST_F(ArchiveTypeOutline, ParentChainsThatLoopOrRunTooDeepEndWithTheRowsPlaced) {
  // As a damaged or restored table may hold them: the root's code as a row under a grandchild,
  // a category that is its own parent, and a chain of seven levels.
  addCategory("001", "文书", "G001", 1);
  addCategory("001001", "永久", "001", 1);
  addCategory("G001", "根的副本", "001001", 1);
  addCategory("001002", "自己的下级", "001002", 2);
  QString code = "002", prior = "G001";
  for (int level = 1; level <= 7; ++level) {
    addCategory(code, "第" + QString::number(level) + "级", prior, 2);
    prior = code;
    code += "001";
  }
  open();
  print(1);
  EXPECT_EQ(names(), (QStringList{"1.文书", "  1.永久", "2.第1级", "  1.第2级", "    1.第3级",
                                  "      1.第4级", "        1.第5级"}));
  ASSERT_NE(form->LastPreview(), nullptr);
  EXPECT_TRUE(form->LastPreview()->isVisible());

  // From a category, the same guard.
  form->LastPreview()->close();
  select("001");
  print(2);
  EXPECT_EQ(names(), (QStringList{"文书", "  永久"}));
}

TEST_F(ArchiveTypeOutline, TheWholeTreeWithOutlineNumbersInTheNames) {
  smallTree();
  open();
  print(1);
  EXPECT_EQ(names(),
            (QStringList{"1. 甲", "  1.甲一", "    1.甲一一", "  2.甲二", "2. 乙", "3. 丙", "4. 丁",
                         "5. 戊", "6. 己", "7. 庚", "8. 辛", "9. 壬", "10.癸", "  1.癸一"}));
  EXPECT_EQ(outline().value(0), QString("1. 甲|第一类|1"));
  EXPECT_EQ(outline().value(1), QString("  1.甲一|先印|1"));
  // The print table itself is never written.
  EXPECT_EQ(number("SELECT COUNT(*) FROM QZ_ARCHIVE_NODE_NAME_TABLE"), 0);

  TPrevForm *preview = form->LastPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(CurrentPrevForm.data(), preview);
  EXPECT_EQ(preview->parent(), form.data());
  EXPECT_TRUE(preview->isVisible());
  EXPECT_TRUE(preview->isMaximized());
  EXPECT_FALSE(preview->Button_Excel->isHidden());
  EXPECT_EQ(preview->QZExcel->DataSet.data(), form->QyPrint);
  EXPECT_EQ(preview->QZExcel->ReportName, QString("档案类别列表"));
  ASSERT_EQ(preview->ExcelFields.size(), 2);
  EXPECT_EQ(preview->ExcelFields[0].Name, QString("NODE_NAME"));
  EXPECT_EQ(preview->ExcelFields[0].Caption, QString("档案类别"));
  EXPECT_EQ(preview->ExcelFields[1].Name, QString("NOTE"));
  EXPECT_EQ(preview->ExcelFields[1].Caption, QString("备注"));
  EXPECT_FALSE(preview->ExcelRowNumbers);
  EXPECT_EQ(preview->StatusText(), QString("总共1页,第1页"));

  const std::shared_ptr<TQRPrinter> pages = preview->OwnQRPre->QRPrinter();
  ASSERT_EQ(pages->PageCount(), 1);
  const QStringList texts = pageTexts(*pages, 1);
  for (const char *text : {"档案类别列表", "市档案馆", "打印日期:2024-03-05", "档案类别", "备注",
                           "共1页", "第1页", "10.癸", "先印"})
    EXPECT_TRUE(texts.contains(QString(text))) << text;
  EXPECT_FALSE(texts.contains("序号"));
  QCoreApplication::processEvents();
  qz::test::grabToPng(preview, "archive_type_outline_preview");
}

TEST_F(ArchiveTypeOutline, ACategoryWithItsOwnRowFirstAndRunningNumbers) {
  smallTree();
  open();
  select("001");
  print(2);
  EXPECT_EQ(outline(), (QStringList{"甲|第一类|1", "  甲一|先印|1", "    甲一一||1", "  甲二||1"}));
  TPrevForm *preview = form->LastPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->ExcelRowNumbers);
  const QStringList texts = pageTexts(*preview->OwnQRPre->QRPrinter(), 1);
  for (const char *text : {"序号", "1", "2", "3", "4", "    甲一一", "共1页", "第1页"})
    EXPECT_TRUE(texts.contains(QString(text))) << text;
  EXPECT_FALSE(texts.contains("5"));
  QCoreApplication::processEvents();
  qz::test::grabToPng(preview, "archive_type_outline_numbers");
  // With numbering from a category: its children are numbered under its own row.
  select("001");
  print(1);
  EXPECT_EQ(names(), (QStringList{"甲", "  1.甲一", "    1.甲一一", "  2.甲二"}));
}

TEST_F(ArchiveTypeOutline, ThirtyFiveRowsAPageWithTheCountInEveryFooter) {
  db().StartTransaction();
  for (int i = 1; i <= 80; ++i)
    addCategory(QString("%1").arg(i, 3, 10, QChar('0')), QString("类%1").arg(i), "G001", i);
  db().Commit();
  open();
  print(2);
  TPrevForm *preview = form->LastPreview();
  ASSERT_NE(preview, nullptr);
  const std::shared_ptr<TQRPrinter> pages = preview->OwnQRPre->QRPrinter();
  ASSERT_EQ(pages->PageCount(), 3);
  const QList<int> rows = {35, 35, 10};
  for (int page = 1; page <= 3; ++page) {
    const QStringList texts = pageTexts(*pages, page);
    EXPECT_EQ(texts.filter(QRegularExpression("^类\\d+$")).size(), rows[page - 1]) << page;
    EXPECT_TRUE(texts.contains("共3页")) << page;
    EXPECT_TRUE(texts.contains(QString("第%1页").arg(page)));
    EXPECT_TRUE(texts.contains("档案类别列表"));
  }
  EXPECT_TRUE(pageTexts(*pages, 2).contains("36"));
  EXPECT_EQ(preview->StatusText(), QString("总共3页,第1页"));
  QTest::mouseClick(preview->Button_Next, Qt::LeftButton);
  EXPECT_EQ(preview->StatusText(), QString("总共3页, 第2页"));

  // The next print starts from an empty cache, in a window of its own.
  print(1);
  EXPECT_EQ(form->QyPrint->RecordCount(), 80);
  EXPECT_EQ(names().value(0), QString("1. 类1"));
  EXPECT_EQ(names().value(79), QString("80.类80"));
  EXPECT_NE(form->LastPreview(), preview);
  EXPECT_EQ(form->LastPreview()->OwnQRPre->QRPrinter()->PageCount(), 3);
}

TEST_F(ArchiveTypeOutline, ACancelledChoiceOrAnEmptyTreePrintsNothing) {
  open();
  print(0);
  EXPECT_EQ(form->LastPreview(), nullptr);
  choose(1);
  responder().answer("没有数据", qz::mrOk);
  click(form->button_print);
  EXPECT_EQ(form->LastPreview(), nullptr);
  responder().verifyAllUsed();

  delete form.data();
  addCategory("001", "甲", "G001", 1);
  open();
  select("001");
  // F11 takes the print button's road.
  choose(0);
  QTest::keyClick(form->QZTreeView, Qt::Key_F11);
  EXPECT_EQ(form->LastPreview(), nullptr);
  EXPECT_TRUE(form->QyPrint->IsEmpty());

  // Without a selected node there is no choice to make.
  form->QZTreeView->setCurrentItem(nullptr);
  click(form->button_print);
}

}  // namespace
