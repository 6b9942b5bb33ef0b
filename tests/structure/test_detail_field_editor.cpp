// The detail field definition editor as its position buttons open it: what it shows for the
// position's row, how the field kind governs the input kind, its refusals, and Esc.
#include <gtest/gtest.h>

#include "library/FieldSlots.h"
#include "tests/structure/DetailFieldWindowTest.h"

namespace {

class DetailFieldEditor : public qz::test::DetailFieldWindowTest {};

TEST_F(DetailFieldEditor, ShowsThePositionsRowAndLocksTheFixedSlots) {
  addSeedRows();
  addDefinition("DETAIL_DATE_FIELD2", "形成日期", "Date", "D", 5);
  addDefinition("DETAIL_NUMBER_FIELD1", "页数", "Float", "T", 6, QString(), 1);
  TSetArchiveDetailFieldForm &form = openWindow();
  struct Row {
    int position;
    const char *caption, *kind, *input;
    bool kindEnabled, inputEnabled, repeatsShown;
  };
  const Row rows[] = {
      {1, "资料编号", "编号字段", "直接输入", false, false, true},
      {2, "资料名称", "名称字段", "直接输入", false, false, true},
      {21, "备注", "备注字段", "直接输入", false, false, true},
      {5, "形成日期", "2日期字段", "选择输入", true, false, false},
      // A number slot keeps its input kind open here; a repeat flag of a non-text slot is
      // neither shown nor kept.
      {6, "页数", "1数据字段", "直接输入", true, true, false},
      {7, "", "", "直接输入", true, true, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.position);
    clickPosition(form, r.position, [&](Editor &e) {
      EXPECT_EQ(e.windowTitle(), QString("字段选择窗口"));
      EXPECT_EQ(e.size(), QSize(369, 149));
      EXPECT_EQ(e.QZEdit1->Text(), QString::fromUtf8(r.caption));
      EXPECT_EQ(e.QZComboBox1->Text(), QString::fromUtf8(r.kind));
      EXPECT_EQ(e.QZComboBox2->Text(), QString::fromUtf8(r.input));
      EXPECT_EQ(e.QZComboBox1->isEnabled(), r.kindEnabled);
      EXPECT_EQ(e.QZComboBox2->isEnabled(), r.inputEnabled);
      EXPECT_EQ(e.CheckBox2->isVisible(), r.repeatsShown);
      EXPECT_FALSE(e.CheckBox2->isChecked());
      EXPECT_EQ(e.focusWidget(), e.QZEdit1);
      EXPECT_EQ(e.QZComboBox1->count(), 25);
      e.Button_Close->click();
    });
  }
  // The number slot switched to a text slot stores no repeat report: the box stayed hidden.
  clickPosition(form, 6, [&](Editor &e) {
    choose(e.QZComboBox1, "7字符字段");
    EXPECT_TRUE(e.QZComboBox2->isEnabled());
    e.Button_ok->click();
  });
  EXPECT_TRUE(definitions().contains("DETAIL_TEXT_FIELD7|页数|String|50|20|T|否|6|0"));
}

TEST_F(DetailFieldEditor, TheFieldKindGovernsTheInputKind) {
  TSetArchiveDetailFieldForm &form = openWindow();
  clickPosition(form, 9, [&](Editor &e) {
    struct Row {
      const char *kind, *input;
      bool enabled;
    };
    const Row rows[] = {{"1日期字段", "选择输入", false}, {"3字符字段", "选择输入", true},
                        {"2数据字段", "直接输入", false}, {"3字符字段", "直接输入", true},
                        {"名称字段", "直接输入", false},  {"编号字段", "直接输入", false}};
    for (const Row &r : rows) {
      choose(e.QZComboBox1, QString::fromUtf8(r.kind));
      EXPECT_EQ(e.QZComboBox2->Text(), QString::fromUtf8(r.input)) << r.kind;
      EXPECT_EQ(e.QZComboBox2->isEnabled(), r.enabled) << r.kind;
    }
    // Typed, not picked: the same rules on every change of the text.
    e.QZComboBox1->lineEdit()->clear();
    typeText(e.QZComboBox1->lineEdit(), "4日期字段");
    EXPECT_FALSE(e.QZComboBox2->isEnabled());
    e.Button_Close->click();
  });
}

TEST_F(DetailFieldEditor, RefusalsKeepTheEditorOpenWithTheirMessage) {
  addSeedRows();
  addDefinition("DETAIL_TEXT_FIELD2", "存放位置", "String", "DT", 7);
  addDefinition("DETAIL_DATE_FIELD1", "档案日期", "Date", "D", 5);
  TSetArchiveDetailFieldForm &form = openWindow();
  const QStringList before = definitions();

  clickPosition(form, 7, [&](Editor &e) {
    struct Row {
      const char *caption, *kind, *message;
      QWidget *focus;
    };
    const Row rows[] = {
        {"存放位置", "编号字段", "第一个字段才能是\"编号字段\"", e.QZComboBox1},
        {"存放位置", "备注字段", "最后一个字段才能是\"备注字段\"", e.QZComboBox1},
        {"档案日期", "3字符字段", "字段名称重复", e.QZEdit1},
        {"新名", "1日期字段", "该字段已被定义为：档案日期\r\n不能重复定义", nullptr},
        {"新名", "", "必须选择一个字段", e.QZComboBox1},
    };
    for (const Row &r : rows) {
      SCOPED_TRACE(r.message);
      typeCaption(e, QString::fromUtf8(r.caption));
      e.QZComboBox1->lineEdit()->setText(QString::fromUtf8(r.kind));
      e.QZEdit1->setFocus();
      responder().answer(QString::fromUtf8(r.message), qz::mrOk);
      e.Button_ok->click();
      responder().verifyAllUsed();
      EXPECT_TRUE(e.isVisible());
      if (r.focus) {
        EXPECT_EQ(e.focusWidget(), r.focus);
      }
      // A refused save leaves the table as it was, the position's own row included.
      EXPECT_EQ(definitions(), before);
    }
    e.Button_Close->click();
  });
  // The window still shows what the table holds.
  EXPECT_EQ(form.SpeedButton(7)->text(), QString("存放位置"));

  // The fixed positions cannot be emptied.
  clickPosition(form, 1, [&](Editor &e) {
    e.QZEdit1->clear();
    responder().answer("该字段是关键字段,必须输入字段名称", qz::mrOk);
    e.Button_ok->click();
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.focusWidget(), e.QZEdit1);
    e.Button_Close->click();
  });
  EXPECT_EQ(definitions(), before);
}

TEST_F(DetailFieldEditor, EscPressesOkAndTheCloseBoxCancels) {
  addSeedRows();
  TSetArchiveDetailFieldForm &form = openWindow();
  int answer = clickPosition(form, 3, [&](Editor &e) {
    typeCaption(e, "卷号");
    choose(e.QZComboBox1, "1字符字段");
    QTest::keyClick(e.QZEdit1, Qt::Key_Escape);
  });
  EXPECT_EQ(answer, int(qz::mrOk));
  EXPECT_EQ(form.SpeedButton(3)->text(), QString("卷号"));
  EXPECT_TRUE(definitions().contains("DETAIL_TEXT_FIELD1|卷号|String|50|20|T|否|3|0"));

  // Esc with nothing chosen is a refused save, not a cancel.
  answer = clickPosition(form, 4, [&](Editor &e) {
    typeCaption(e, "件号");
    responder().answer("必须选择一个字段", qz::mrOk);
    QTest::keyClick(e.QZEdit1, Qt::Key_Escape);
    EXPECT_TRUE(e.isVisible());
    e.close();
  });
  EXPECT_EQ(answer, int(qz::mrCancel));
  EXPECT_EQ(form.SpeedButton(4)->text(), QString("未定义"));
}

// The editor's two catalogue names answer as the library's operations for the item level.
TEST(DetailFieldEditorCatalogue, AnswersAsTheCatalogueOperationsOfTheItemLevel) {
  namespace fs = qz::fieldslots;
  for (const QString &text : fs::slotChoiceTexts() + QStringList{"", "13字符字段"}) {
    const QString column = TSelectArchiveDetailFieldForm::ColumnOfSlotChoice(text);
    EXPECT_EQ(column, fs::SlotKindToFieldName(text, fs::DetailPrefix)) << text.toStdString();
  }
  EXPECT_EQ(TSelectArchiveDetailFieldForm::ColumnOfSlotChoice("3字符字段"),
            QString("DETAIL_TEXT_FIELD3"));
  for (const QString &column : {QString("DETAIL_DATE_FIELD2"), QString("DETAIL_ARCHIVE_ID"),
                                QString("DATE_FIELD2"), QString()}) {
    SCOPED_TRACE(column.toStdString());
    QString a[4] = {"-", "-", "-", "-"}, b[4] = {"-", "-", "-", "-"};
    const bool editor = TSelectArchiveDetailFieldForm::GetSlotSpec(column, a[0], a[1], a[2], a[3]);
    const bool library = fs::DefaultFieldSpec(column, fs::DetailPrefix, b[0], b[1], b[2], b[3]);
    EXPECT_EQ(editor, library);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], b[i]);
  }
  QString type, width, displayWidth, findType;
  ASSERT_TRUE(TSelectArchiveDetailFieldForm::GetSlotSpec("DETAIL_DATE_FIELD2", type, width,
                                                         displayWidth, findType));
  EXPECT_EQ(QStringList({type, width, displayWidth, findType}),
            QStringList({"Date", "0", "10", "D"}));
}

}  // namespace
