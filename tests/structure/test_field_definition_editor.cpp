// The field definition row editor of both levels as its position buttons open it: what it
// shows for the position's row, how the field kind governs the input kind and the repeat box,
// its refusals, Esc, and the catalogue operations of each level.
#include <gtest/gtest.h>

#include "library/FieldSlots.h"
#include "tests/structure/FieldDefinitionsTest.h"

namespace {

class FieldDefinitionEditor : public qz::test::LevelTest {};
QZ_BOTH_LEVELS(FieldDefinitionEditor);

TEST_P(FieldDefinitionEditor, ShowsThePositionsRowAndLocksTheFixedSlots) {
  addSeedRows();
  add("DATE_FIELD2", "形成日期", "Date", "D", 5);
  add("NUMBER_FIELD1", "页数", "Float", "T", 6, QString(), 1);
  add("TEXT_FIELD3", "卷号", "String", "T", 8, QString(), 1);
  TFieldDefinitionsForm &form = openWindow();
  struct Row {
    int position;
    const char *caption, *kind, *input;
    bool kindEnabled, inputEnabled;
    // The repeat box: shown, and ticked, on the archive level and on the item level.
    bool archiveShown, archiveTicked, itemShown, itemTicked;
  };
  const Row rows[] = {
      {1, "资料编号", "编号字段", "直接输入", false, false, true, false, true, false},
      {2, "资料名称", "名称字段", "直接输入", false, false, true, false, true, false},
      {21, "备注", "备注字段", "直接输入", false, false, true, false, true, false},
      {5, "形成日期", "2日期字段", "选择输入", true, false, false, false, false, false},
      // A number slot keeps its input kind open here: choices set from the program raise no
      // change event. Its repeat check shows on the archive level only.
      {6, "页数", "1数据字段", "直接输入", true, true, true, true, false, false},
      {8, "卷号", "3字符字段", "直接输入", true, true, true, true, true, true},
      {7, "", "", "直接输入", true, true, false, false, false, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.position);
    clickPosition(form, r.position, [&](Editor &e) {
      EXPECT_EQ(e.windowTitle(), QString("字段选择窗口"));
      EXPECT_EQ(e.objectName(),
                QString(archives() ? "SelectArchiveFieldForm" : "SelectArchiveDetailFieldForm"));
      EXPECT_EQ(e.size(), QSize(369, 149));
      EXPECT_EQ(e.QZEdit1->Text(), QString::fromUtf8(r.caption));
      EXPECT_EQ(e.QZComboBox1->Text(), QString::fromUtf8(r.kind));
      EXPECT_EQ(e.QZComboBox2->Text(), QString::fromUtf8(r.input));
      EXPECT_EQ(e.QZComboBox1->isEnabled(), r.kindEnabled);
      EXPECT_EQ(e.QZComboBox2->isEnabled(), r.inputEnabled);
      EXPECT_EQ(e.CheckBox2->isVisible(), archives() ? r.archiveShown : r.itemShown);
      EXPECT_EQ(e.CheckBox2->isChecked(), archives() ? r.archiveTicked : r.itemTicked);
      EXPECT_EQ(e.focusWidget(), e.QZEdit1);
      EXPECT_EQ(e.QZComboBox1->count(), 25);
      e.Button_Close->click();
    });
  }
}

TEST_P(FieldDefinitionEditor, TheFieldKindGovernsTheInputKind) {
  TFieldDefinitionsForm &form = openWindow();
  clickPosition(form, 9, [&](Editor &e) {
    struct Row {
      const char *kind, *input;
      bool enabled;
    };
    const Row rows[] = {{"1日期字段", "选择输入", false}, {"3字符字段", "选择输入", true},
                        {"2数据字段", "直接输入", false}, {"3字符字段", "直接输入", true},
                        {"名称字段", "直接输入", false},  {"编号字段", "直接输入", false},
                        {"备注字段", "直接输入", false}};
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

// The archive editor's repeat box follows the field kind: hidden on a date kind, shown on any
// other, and a tick made before it was hidden is stored. The item editor's box shows only for
// a text row and no choice changes that.
TEST_P(FieldDefinitionEditor, TheRepeatBoxFollowsTheLevelsRule) {
  addSeedRows();
  add("NUMBER_FIELD2", "份数", "Float", "T", 6);
  TFieldDefinitionsForm &form = openWindow();

  // An empty position: hidden at first; a text kind shows it on the archive level only.
  clickPosition(form, 9, [&](Editor &e) {
    EXPECT_FALSE(e.CheckBox2->isVisible());
    typeCaption(e, "卷号");
    choose(e.QZComboBox1, "3字符字段");
    EXPECT_EQ(e.CheckBox2->isVisible(), archives());
    if (archives()) {
      e.CheckBox2->setChecked(true);
      choose(e.QZComboBox1, "1日期字段");
      EXPECT_FALSE(e.CheckBox2->isVisible());
      EXPECT_TRUE(e.CheckBox2->isChecked());
      choose(e.QZComboBox1, "2数据字段");
      EXPECT_TRUE(e.CheckBox2->isVisible());
      choose(e.QZComboBox1, "1日期字段");
    } else {
      choose(e.QZComboBox1, "1日期字段");
      EXPECT_FALSE(e.CheckBox2->isVisible());
    }
    e.Button_ok->click();
  });
  // The tick made before the date choice hid the box is stored.
  EXPECT_TRUE(definitions().contains(archives() ? "DATE_FIELD1|卷号|Date|0|10|D|否|9|1"
                                                : "DATE_FIELD1|卷号|Date|0|10|D|否|9|0"))
      << definitions().join("\n").toStdString();

  // A number row: the archive editor shows the box; the item editor hides it unticked, also
  // after switching to a text slot, so 0 is stored.
  clickPosition(form, 6, [&](Editor &e) {
    EXPECT_EQ(e.CheckBox2->isVisible(), archives());
    EXPECT_FALSE(e.CheckBox2->isChecked());
    if (archives()) e.CheckBox2->setChecked(true);
    choose(e.QZComboBox1, "7字符字段");
    EXPECT_TRUE(e.QZComboBox2->isEnabled());
    EXPECT_EQ(e.CheckBox2->isVisible(), archives());
    e.Button_ok->click();
  });
  EXPECT_TRUE(definitions().contains(archives() ? "TEXT_FIELD7|份数|String|50|20|T|否|6|1"
                                                : "TEXT_FIELD7|份数|String|50|20|T|否|6|0"))
      << definitions().join("\n").toStdString();
}

TEST_P(FieldDefinitionEditor, RefusalsKeepTheEditorOpenWithTheirMessage) {
  addSeedRows();
  add("TEXT_FIELD2", "存放位置", "String", "DT", 7);
  add("DATE_FIELD1", "档案日期", "Date", "D", 5);
  TFieldDefinitionsForm &form = openWindow();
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
        {"新名", "十字符字段", "字段类别错误", nullptr},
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
  for (int position : {1, 2, 21}) {
    clickPosition(form, position, [&](Editor &e) {
      e.QZEdit1->clear();
      responder().answer("该字段是关键字段,必须输入字段名称", qz::mrOk);
      e.Button_ok->click();
      EXPECT_TRUE(e.isVisible());
      EXPECT_EQ(e.focusWidget(), e.QZEdit1);
      e.Button_Close->click();
    });
  }
  EXPECT_EQ(definitions(), before);
}

TEST_P(FieldDefinitionEditor, EmptyingAPositionAnswersUndefined) {
  addSeedRows();
  add("TEXT_FIELD4", "件号", "String", "T", 12);
  TFieldDefinitionsForm &form = openWindow();
  for (int position : {12, 13}) {
    const int answer = clickPosition(form, position, [&](Editor &e) {
      typeCaption(e, "  ");
      e.Button_ok->click();
      EXPECT_EQ(e.DisplayName, QString("未定义"));
      EXPECT_TRUE(e.FieldName.isEmpty());
      EXPECT_TRUE(e.FindType.isEmpty());
    });
    EXPECT_EQ(answer, int(qz::mrOk));
    EXPECT_EQ(form.SpeedButton(position)->text(), QString("未定义"));
  }
  EXPECT_EQ(definitions().size(), 3);
}

TEST_P(FieldDefinitionEditor, EscPressesOkAndTheCloseBoxCancels) {
  addSeedRows();
  TFieldDefinitionsForm &form = openWindow();
  int answer = clickPosition(form, 3, [&](Editor &e) {
    typeCaption(e, "卷号");
    choose(e.QZComboBox1, "1字符字段");
    QTest::keyClick(e.QZEdit1, Qt::Key_Escape);
  });
  EXPECT_EQ(answer, int(qz::mrOk));
  EXPECT_EQ(form.SpeedButton(3)->text(), QString("卷号"));
  EXPECT_TRUE(definitions().contains("TEXT_FIELD1|卷号|String|50|20|T|否|3|0"));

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

TEST_P(FieldDefinitionEditor, ACaptionStopsAtTwelveBytes) {
  TFieldDefinitionsForm &form = openWindow();
  clickPosition(form, 9, [&](Editor &e) {
    EXPECT_EQ(e.QZEdit1->MaxLength(), 12);
    typeCaption(e, "一二三四五六七");
    EXPECT_EQ(e.QZEdit1->Text(), QString("一二三四五六"));
    typeCaption(e, "ab一二三四五六");
    EXPECT_EQ(e.QZEdit1->Text(), QString("ab一二三四五"));
    e.Button_Close->click();
  });
}

// The editors' catalogue operations answer as the library's for their level.
TEST(FieldDefinitionEditorCatalogue, AnswersAsTheCatalogueOperationsOfEachLevel) {
  namespace fs = qz::fieldslots;
  for (const QString &text : fs::slotChoiceTexts() + QStringList{"", "13字符字段"}) {
    EXPECT_EQ(TSelectArchiveDetailFieldForm::ColumnOfSlotChoice(text),
              fs::SlotKindToFieldName(text, fs::DetailPrefix))
        << text.toStdString();
    EXPECT_EQ(TSelectArchiveFieldForm::SlotKindToFieldName(text),
              fs::SlotKindToFieldName(text, QString()))
        << text.toStdString();
  }
  EXPECT_EQ(TSelectArchiveDetailFieldForm::ColumnOfSlotChoice("3字符字段"),
            QString("DETAIL_TEXT_FIELD3"));
  EXPECT_EQ(TSelectArchiveFieldForm::SlotKindToFieldName("7字符字段"), QString("TEXT_FIELD7"));
  for (const QString &column : {QString("DETAIL_DATE_FIELD2"), QString("DETAIL_ARCHIVE_ID"),
                                QString("DATE_FIELD2"), QString("ARCHIVE_ID"), QString()}) {
    SCOPED_TRACE(column.toStdString());
    QString a[4] = {"-", "-", "-", "-"}, b[4] = {"-", "-", "-", "-"};
    EXPECT_EQ(TSelectArchiveDetailFieldForm::GetSlotSpec(column, a[0], a[1], a[2], a[3]),
              fs::DefaultFieldSpec(column, fs::DetailPrefix, b[0], b[1], b[2], b[3]));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], b[i]);
    QString c[4] = {"-", "-", "-", "-"}, d[4] = {"-", "-", "-", "-"};
    EXPECT_EQ(TSelectArchiveFieldForm::DefaultFieldSpec(column, c[0], c[1], c[2], c[3]),
              fs::DefaultFieldSpec(column, QString(), d[0], d[1], d[2], d[3]));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i], d[i]);
  }
  QString type, width, displayWidth, findType;
  ASSERT_TRUE(
      TSelectArchiveFieldForm::DefaultFieldSpec("ARCHIVE_ID", type, width, displayWidth, findType));
  EXPECT_EQ(QStringList({type, width, displayWidth, findType}),
            QStringList({"String", "30", "10", "T"}));
  ASSERT_TRUE(TSelectArchiveDetailFieldForm::GetSlotSpec("DETAIL_DATE_FIELD2", type, width,
                                                         displayWidth, findType));
  EXPECT_EQ(QStringList({type, width, displayWidth, findType}),
            QStringList({"Date", "0", "10", "D"}));
}

// The item editor keeps its own names of the shared fields.
TEST(DetailFieldEditorNames, AreTheSharedFields) {
  TSelectArchiveDetailFieldForm editor;
  editor.FieldDisplayName = "题名";
  editor.FieldFindType = "DT";
  editor.FieldDisplayWidth = "20";
  editor.FieldIteration = 1;
  EXPECT_EQ(editor.DisplayName, QString("题名"));
  EXPECT_EQ(editor.FindType, QString("DT"));
  EXPECT_EQ(editor.DisplayWidth, QString("20"));
  EXPECT_EQ(editor.Iteration, 1);
}

}  // namespace
