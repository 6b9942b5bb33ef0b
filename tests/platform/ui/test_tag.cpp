// The tag that every control, menu item and tool button carries, and the values the data
// windows give their controls.
#include <gtest/gtest.h>

#include <QObject>

#include "platform/ui/Tag.h"

namespace {

// Shows that a tag is kept in the object's dynamic property "Tag", so a plain QObject can carry
// one, and pins the numbers behind the named roles. An object without a tag and a null pointer
// both read as 0.
TEST(Tag, AnyObjectCarriesOne) {
  QObject object;
  EXPECT_EQ(qz::tag(&object), 0);
  EXPECT_FALSE(qz::hasTag(&object));
  qz::setTag(&object, 300);
  EXPECT_EQ(qz::tag(&object), 300);
  EXPECT_TRUE(qz::hasTag(&object));
  EXPECT_EQ(object.property("Tag").toInt(), 300);
  EXPECT_EQ(qz::tag(nullptr), 0);
}

TEST(Tag, TheRolesKeepTheValuesTheWindowsGive) {
  using namespace qz::tags;
  const QList<QPair<int, int>> roles = {
      {UnlockedGrid, 1},         {AlwaysReadOnly, 2},
      {LockedEdit, 3},           {LockedEditToo, 4},
      {EnabledWhileBrowsing, 5}, {EnabledWhileBrowsingToo, 30},
      {ButtonWhileBrowsing, 6},  {ButtonWhileBrowsingReadOnlyText, 7},
      {Untouched, 100},          {WritableLookup, 200},
  };
  for (const auto &[role, value] : roles) EXPECT_EQ(role, value);
  EXPECT_EQ(DetailTagOffset + AlwaysReadOnly, 502);
  // The offset is 500, since 502 is 500 + 2; the offset itself already counts as a detail tag,
  // while 499 does not.
  EXPECT_FALSE(isDetailTag(499));
  EXPECT_TRUE(isDetailTag(500));
  EXPECT_TRUE(isDetailTag(DetailTagOffset + LockedEditToo));
}

}  // namespace
