#pragma once
// Tests of the detail field definitions on the program's database: the definitions written row
// by row and read back.
#include <QString>

#include "tests/support/ProgramDbTest.h"

namespace qz::test {

class DetailDefinitionTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    db();
  }

  // A row of a definition table (SYS_ARCHIVE_DETAIL_FIELD_TABLE unless said otherwise).
  void addDefinition(const QString &column, const QString &caption, const QString &type,
                     const QString &findType, int order, const QString &orderType = QString(),
                     const QVariant &iteration = QVariant()) {
    addDefinitionTo("SYS_ARCHIVE_DETAIL_FIELD_TABLE", column, caption, type, findType, order,
                    orderType, iteration);
  }
  void addDefinitionTo(const QString &table, const QString &column, const QString &caption,
                       const QString &type, const QString &findType, int order,
                       const QString &orderType = QString(),
                       const QVariant &iteration = QVariant()) {
    db().Execute(
        "INSERT INTO " + table +
            " (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
            "FIELD_WIDTH, FIELD_DISPLAY_WIDTH, FIELD_FIND_TYPE, FIELD_ORDER_TYPE, FIELD_ORDER, "
            "FIELD_ITERATION) VALUES (:N, :C, :T, 50, 20, :F, :OT, :O, :I)",
        {{"N", column},
         {"C", caption},
         {"T", type},
         {"F", findType},
         {"OT", orderType},
         {"O", order},
         {"I", iteration}});
  }
  // The three rows the detail list writes into an empty table.
  void addSeedRows() {
    addDefinition("DETAIL_ARCHIVE_ID", "资料编号", "String", "T", 1);
    addDefinition("DETAIL_ARCHIVE_NAME", "资料名称", "String", "T", 2);
    addDefinition("DETAIL_TEXT_NOTE", "备注", "String", "T", 21);
  }

  // Every row as "FIELD_NAME|caption|type|width|display width|find type|order type|order|
  // iteration", in FIELD_NAME order.
  QStringList definitions() {
    QStringList out;
    for (const auto &r :
         rows("SELECT FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, FIELD_WIDTH, "
              "FIELD_DISPLAY_WIDTH, FIELD_FIND_TYPE, FIELD_ORDER_TYPE, FIELD_ORDER, "
              "FIELD_ITERATION FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE ORDER BY FIELD_NAME")) {
      QStringList cells;
      for (const QVariant &v : r) cells << v.toString();
      out << cells.join('|');
    }
    return out;
  }
};

}  // namespace qz::test
