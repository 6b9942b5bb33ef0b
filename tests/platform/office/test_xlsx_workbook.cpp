// The workbook writer's sheet goes out row by row: the cells of a row in any column order, a
// cell of a row already left refused, and what was written before and after it read back.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/office/WorkbookReader.h"
#include "platform/office/XlsxWorkbook.h"

namespace {

using namespace qz::office;

TEST(XlsxWorkbookTest, ACellOfARowAlreadyLeftIsRefusedAndTheRestReadsBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath("rows.xlsx");
  {
    XlsxWorkbook book(path);
    ASSERT_TRUE(book.IsOpen());
    ASSERT_TRUE(book.AddSheet("行"));
    EXPECT_TRUE(book.WriteString(0, 1, "乙"));
    EXPECT_TRUE(book.WriteString(0, 0, " 甲 "));
    EXPECT_TRUE(book.WriteNumber(2, 1, 2.5));
    EXPECT_TRUE(book.WriteString(2, 0, "123456789", true));
    EXPECT_FALSE(book.WriteString(1, 0, "晚了"));
    EXPECT_FALSE(book.WriteNumber(0, 2, 1));
    EXPECT_TRUE(book.WriteString(3, 1, "末行"));
    EXPECT_TRUE(book.Close());
  }
  WorkbookReader reader;
  ASSERT_EQ(reader.Open(path), WorkbookStatus::Ok);
  EXPECT_EQ(reader.SheetName(), "行");
  EXPECT_EQ(reader.Titles(), (QStringList{" 甲 ", "乙"}));
  const QList<QStringList> rows{{"", ""}, {"123456789", "2.5"}, {"", "末行"}};
  ASSERT_EQ(reader.RowCount(), rows.size());
  int row = 0;
  for (reader.First(); !reader.Eof(); reader.Next(), ++row) EXPECT_EQ(reader.Values(), rows[row]);
}

}  // namespace
