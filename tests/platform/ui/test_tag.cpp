// The tag that every control, menu item and tool button carries.
#include <gtest/gtest.h>

#include <QObject>

#include "platform/ui/Tag.h"

namespace {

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

}  // namespace
