// The shared master-detail print field list of the sub-lists: what one sub-list's print leaves
// there never reaches the next one's templates, and the archive's own part stays.
#include <gtest/gtest.h>

#include "reports/PrintDoor.h"

namespace {

namespace pd = qz::printdoor;

TPrintFields field(const QString &name) {
  TPrintFields f;
  f.FieldName = name;
  f.Caption = name.toLower();
  f.DataSetKey = "D";
  return f;
}

TEST(SubListPrintFields, EachPrintEmptiesTheSubListPartBeforeWritingItsOwn) {
  const struct {
    int sharedSize, previous, own;
  } rows[] = {
      {110, 62, 6},  // an item print's many fields, then the six of a loan
      {110, 0, 6},   // nothing before
      {48, 0, 6},    // a list that holds only the archive's part is filled up first
      {110, 6, 70},  // more fields than the sub-list part holds: the rest is dropped
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(QString("%1 %2 %3").arg(r.sharedSize).arg(r.previous).arg(r.own).toStdString());
    TPrintFieldsArray shared(r.sharedSize);
    for (int i = 0; i < 48; ++i) shared[i] = field(QString("M%1").arg(i));
    for (int i = 0; i < r.previous; ++i) shared[48 + i] = field(QString("ITEM%1").arg(i));
    TPrintFieldsArray own;
    for (int i = 0; i < r.own; ++i) own << field(QString("OWN%1").arg(i));
    pd::placeSubListPrintFields(shared, own);
    ASSERT_EQ(shared.size(), 110);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(shared[i].FieldName, QString("M%1").arg(i));
    for (int i = 48; i < 110; ++i) {
      const QString expected = i - 48 < r.own ? QString("OWN%1").arg(i - 48) : QString();
      EXPECT_EQ(shared[i].FieldName, expected) << i;
      if (expected.isEmpty()) {
        EXPECT_TRUE(shared[i].DataSetKey.isEmpty()) << i;
      }
    }
  }
}

}  // namespace
