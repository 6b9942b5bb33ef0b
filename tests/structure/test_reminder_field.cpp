// The reminder field dialog: its look, the caption saved last chosen again, the days it asks
// for, Esc; and which date slots of the archive definitions the reminder may watch.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "library/QZEditUnit.h"
#include "library/QZQueryUnit.h"
#include "library/QZSettingFun.h"
#include "platform/db/Aliases.h"
#include "structure/ReminderField.h"
#include "structure/SetArchivesDatePromptFormUnit.h"
#include "tests/structure/support/DetailDefinitionTest.h"

namespace {

namespace rf = qz::reminderfield;

class ReminderField : public qz::test::DetailDefinitionTest {
 protected:
  // Shows the dialog over `items` and hands it to `drive`; its modal result.
  int runDialog(const QStringList &items,
                const std::function<void(TSetArchivesDatePromptForm &)> &drive) {
    TSetArchivesDatePromptForm dialog;
    dialog.DoCreate();
    dialog.QZDBComboBox1->SetItems(items);
    responder().onDialog([&](QDialog &) {
      dialog.show();
      drive(dialog);
      return dialog.isVisible() ? -1 : dialog.result();
    });
    return dialog.ShowModal();
  }
  TQZQuery *definitions() {
    query_ = std::make_unique<TQZQuery>();
    query_->DatabaseName = QString::fromLatin1(qz::db::MainDatabaseName);
    query_->SetSQLText("SELECT * FROM SYS_ARCHIVE_FIELD_TABLE ORDER BY FIELD_ORDER");
    query_->Open();
    return query_.get();
  }
  void addArchiveDefinition(const QString &column, const QString &caption, const QString &type,
                            int order) {
    addDefinitionTo("SYS_ARCHIVE_FIELD_TABLE", column, caption, type, "D", order);
  }
  void TearDown() override {
    query_.reset();
    DetailDefinitionTest::TearDown();
  }
  std::unique_ptr<TQZQuery> query_;
};

TEST_F(ReminderField, TheDialogAsItStands) {
  ReminderDays = 15;
  runDialog({"档案日期", "", ""}, [](TSetArchivesDatePromptForm &d) {
    EXPECT_EQ(d.windowTitle(), QString("档案提醒字段选择设置窗口"));
    EXPECT_EQ(d.size(), QSize(383, 172));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(d.QZDBComboBox1->isEditable());
    EXPECT_EQ(d.QZDBComboBox1->width(), 160);
    EXPECT_EQ(d.QZEdit1->width(), 160);
    EXPECT_EQ(d.QZEdit1->EditType, etInteger);
    EXPECT_EQ(d.Label1->text(), QString("提醒字段选择"));
    EXPECT_EQ(d.Label2->text(), QString("提醒天数输入"));
    EXPECT_EQ(d.Button_ok->text(), QString("确定"));
    EXPECT_EQ(d.QZEdit1->Text(), QString("15"));
    EXPECT_EQ(d.QZDBComboBox1->Color(), EditColor);
    EXPECT_EQ(d.QZEdit1->ColorOnFocus, FocusColor);
    EXPECT_LE(d.Label1->geometry().right(), d.QZDBComboBox1->geometry().left());
    qz::test::grabToPng(&d, "reminder_field_dialog");
    d.Button_ok->click();
  });
}

TEST_F(ReminderField, TheCaptionSavedLastIsChosenAgain) {
  struct Row {
    const char *saved;
    QStringList items;
    int chosen;
  };
  const Row rows[] = {
      {"档案日期", {"档案日期", "归档日期", "", ""}, 0},
      {"归档日期", {"档案日期", "归档日期", "", ""}, 1},
      // Of equal items the last; none equal leaves the list empty.
      {"", {"档案日期", "", ""}, 2},
      {"到期日期", {"档案日期", "", ""}, -1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.saved);
    SaveSetting("提醒名称", QString::fromUtf8(r.saved));
    runDialog(r.items, [&](TSetArchivesDatePromptForm &d) {
      EXPECT_EQ(d.QZDBComboBox1->currentIndex(), r.chosen);
      if (r.chosen < 0) {
        EXPECT_TRUE(d.QZDBComboBox1->Text().isEmpty());
      }
      d.Button_ok->click();
    });
  }
}

TEST_F(ReminderField, DaysAreNeededOnlyWithASlotChosen) {
  ReminderDays = 0;
  // A slot without days: refused and kept open, the focus on the days.
  int result = runDialog({"档案日期", "", ""}, [&](TSetArchivesDatePromptForm &d) {
    d.QZDBComboBox1->SetItemIndex(0);
    d.QZEdit1->clear();
    responder().answer("必须输入提醒天数", qz::mrOk);
    d.Button_ok->click();
    responder().verifyAllUsed();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.focusWidget(), d.QZEdit1);
    QTest::keyClicks(d.QZEdit1, "3x0");
    EXPECT_EQ(d.QZEdit1->Text(), QString("30"));
    // Esc presses "确定".
    QTest::keyClick(d.QZEdit1, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
  });
  // The dialog never answers OK: the caller reads its texts whatever the result.
  EXPECT_EQ(result, int(qz::mrCancel));

  // An empty item closes without days.
  result = runDialog({"档案日期", "", ""}, [&](TSetArchivesDatePromptForm &d) {
    d.QZDBComboBox1->SetItemIndex(1);
    d.QZEdit1->clear();
    d.Button_ok->click();
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(result, int(qz::mrCancel));
}

TEST_F(ReminderField, OnlyTheFourDateSlotsAreOffered) {
  addArchiveDefinition("ARCHIVE_ID", "档案编号", "String", 1);
  addArchiveDefinition("DATE_FIELD2", "归档日期", "Date", 9);
  addArchiveDefinition("DATE_FIELD1", "档案日期", "Date", 5);
  addArchiveDefinition("DATE_FIELD3", "到期日期", "DATE", 12);
  // A row of type "DATE" that names another column would put that column into the reminder's
  // statement: it is passed over, as are names outside the catalogue.
  addArchiveDefinition("TEXT_FIELD1", "保密等级", "DATE", 6);
  addArchiveDefinition("DATE_FIELD5", "无此列", "Date", 7);
  addArchiveDefinition("date_field4", "小写", "Date", 8);
  addArchiveDefinition("DATE_FIELD4", "类型不对", "date", 10);
  TQZQuery *query = definitions();
  QStringList offered;
  for (const rf::ReminderSlot &slot : rf::reminderSlots(query))
    offered << slot.FieldName + "=" + slot.DisplayName;
  EXPECT_EQ(offered,
            QStringList({"DATE_FIELD1=档案日期", "DATE_FIELD2=归档日期", "DATE_FIELD3=到期日期"}));
  db().Execute("DELETE FROM SYS_ARCHIVE_FIELD_TABLE WHERE FIELD_NAME LIKE 'DATE_FIELD_'");
  query->Close();
  query->Open();
  EXPECT_TRUE(rf::reminderSlots(query).isEmpty());
}

TEST_F(ReminderField, TheChoiceIsStoredWithItsDaysOrSwitchesTheReminderOff) {
  const QList<rf::ReminderSlot> offered = {{"DATE_FIELD1", "档案日期"},
                                           {"DATE_FIELD3", "到期日期"}};
  struct Row {
    const char *caption, *days;
    // The settings afterwards: 提醒字段, 提醒名称, 提醒天数; ReminderFieldName and ReminderDays.
    const char *field, *name, *daysSaved, *session;
    int sessionDays;
  };
  const Row rows[] = {
      {"档案日期", "30", "DATE_FIELD1", "档案日期", "30", "DATE_FIELD1", 30},
      {"到期日期", "7", "DATE_FIELD3", "到期日期", "7", "DATE_FIELD3", 7},
      // Off: the caption and the days saved before stay.
      {"", "", "否", "到期日期", "7", "", 7},
      {"不在列表", "5", "否", "到期日期", "7", "", 7},
      // Days read as a number and rounded halves to even; the text is kept as typed.
      {"档案日期", "2.5", "DATE_FIELD1", "档案日期", "2.5", "DATE_FIELD1", 2},
      {"档案日期", "3.5", "DATE_FIELD1", "档案日期", "3.5", "DATE_FIELD1", 4},
      {"档案日期", "99999999999", "DATE_FIELD1", "档案日期", "99999999999", "DATE_FIELD1",
       10000000},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(QString("%1 %2").arg(r.caption, r.days).toStdString());
    rf::storeReminderChoice(offered, QString::fromUtf8(r.caption), QString::fromUtf8(r.days));
    EXPECT_EQ(ReadSetting("提醒字段"), QString::fromUtf8(r.field));
    EXPECT_EQ(ReadSetting("提醒名称"), QString::fromUtf8(r.name));
    EXPECT_EQ(ReadSetting("提醒天数"), QString::fromUtf8(r.daysSaved));
    EXPECT_EQ(ReminderFieldName, QString::fromUtf8(r.session));
    EXPECT_EQ(ReminderDays, r.sessionDays);
  }
  rf::switchReminderOff();
  EXPECT_EQ(ReadSetting("提醒字段"), QString("否"));
  EXPECT_TRUE(ReminderFieldName.isEmpty());
}

}  // namespace
