// The template catalogue window of the designer's "打开": the rows of one caller key and type
// by id, the title column alone, renaming with the title required and the type stamped,
// deleting a template with its file or blob row and nothing else, a failed deletion keeping
// row and content together, OK on a browsed row only, the keys only while their buttons are
// enabled, and the close guard.
#include <QFile>
#include <QTest>

#include "reports/SavePrintTableEditFormUnit.h"
#include "reports/TemplateCatalogue.h"
#include "tests/reports/DesignerFixtures.h"

namespace {

using namespace qz::report::test;

class CatalogueWindow : public DesignerTest {
 protected:
  void SetUp() override {
    DesignerTest::SetUp();
    struct Row {
      const char *id, *index, *name, *type;
    } rows[] = {
        {"BX240305090003", "ArchiveForm", "第三", "M"},
        {"BX240305090001", "ArchiveForm", "第一", "M"},
        {"BX240305090002", "ArchiveForm", "明细", "MD"},
        {"BX240305090004", "QueryArchiveLendForm", "借阅", "M"},
        {"BX240305090000", "ArchiveForm", "第零", "M"},
    };
    for (const Row &r : rows) {
      exec(QStringLiteral("INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_ID, PRINT_INDEX, PRINT_NAME, "
                          "PRINT_TYPE) VALUES ('%1', '%2', '%3', '%4')")
               .arg(r.id, r.index, r.name, r.type));
      exec(QStringLiteral("INSERT INTO SYS_PRINT_ARCHIVE_MASTER_TABLE (PRINT_ID, PRINT_TABLE) "
                          "VALUES ('%1', x'AA57')")
               .arg(r.id));
      QFile file(qz::report::templateFilePath(folder, r.id));
      file.open(QIODevice::WriteOnly);
      file.write("template");
    }
  }

  // The window as the designer prepares it, for key "ArchiveForm" and type "M".
  std::unique_ptr<TSavePrintTableEditForm> window(bool inTable) {
    auto form = std::make_unique<TSavePrintTableEditForm>();
    form->PrintIndex = QStringLiteral("ArchiveForm");
    form->PrintType = QStringLiteral("M");
    if (inTable)
      form->TemplateDataTable = QStringLiteral("SYS_PRINT_ARCHIVE_MASTER_TABLE");
    else
      form->TemplateFolder = folder;
    form->DatabaseName = QStringLiteral("QZVeltrumDataBase");
    form->TodayText = TodayText;
    form->UserName = CurrentUserName;
    return form;
  }
  // Shows it modally; `drive` runs while it is shown; answers the modal result.
  int run(TSavePrintTableEditForm &form, const std::function<void()> &drive) {
    responder().onDialog([&](QDialog &d) {
      d.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
      drive();
      return d.isVisible() ? int(qz::mrNone) : d.result();
    });
    return form.ShowModal();
  }
  static QStringList listed(TSavePrintTableEditForm &form) {
    QStringList ids;
    TQZQuery *q = form.Query;
    const int at = q->RecNo();
    for (q->First(); !q->Eof(); q->Next())
      ids << q->FieldByName("PRINT_ID")->AsString() + " " +
                 q->FieldByName("PRINT_NAME")->AsString();
    if (at > 0) q->SetRecNo(at);
    return ids;
  }
  bool fileThere(const QString &id) const {
    return QFile::exists(qz::report::templateFilePath(folder, id));
  }
  static void press(TSavePrintTableEditForm &form, Qt::Key key) {
    QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, key);
  }
};

TEST_F(CatalogueWindow, ListsTheKeysAndTypesRowsByIdWithTheTitleColumnAlone) {
  auto form = window(false);
  run(*form, [&] {
    EXPECT_EQ(form->windowTitle(), QString("报表模板资料录入编辑窗口"));
    EXPECT_EQ(listed(*form),
              (QStringList{"BX240305090000 第零", "BX240305090001 第一", "BX240305090003 第三"}));
    QStringList shown;
    for (TField *f : form->Query->FieldList())
      if (f->Visible()) shown << f->DisplayLabel();
    EXPECT_EQ(shown, QStringList{"报表名称"});
    EXPECT_TRUE(form->button_add->isHidden());
    EXPECT_FALSE(form->button_add->isEnabled());
    EXPECT_TRUE(form->button_All->isHidden());
    EXPECT_EQ(form->Query->SQLText(),
              QString("SELECT  *  FROM  SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = :PRINT_INDEX "
                      "AND PRINT_TYPE = :PRINT_TYPE"));
    qz::test::grabToPng(form.get(), "designer_catalogue_window");
    form->button_close->click();
  });

  // A type given with trailing blanks lists the same rows.
  auto padded = window(false);
  padded->PrintType = QStringLiteral("M ");
  run(*padded, [&] {
    EXPECT_EQ(listed(*padded).size(), 3);
    padded->button_close->click();
  });
}

TEST_F(CatalogueWindow, OkTakesTheCurrentRowAndNeedsOne) {
  auto form = window(false);
  const int result = run(*form, [&] {
    form->Query->SetRecNo(2);
    press(*form, Qt::Key_F3);
  });
  EXPECT_EQ(result, qz::mrOk);
  EXPECT_EQ(form->Query->FieldByName("PRINT_ID")->AsString(), QString("BX240305090001"));

  // Enter while browsing and a double click take the row too.
  auto enter = window(false);
  EXPECT_EQ(run(*enter, [&] { press(*enter, Qt::Key_Return); }), qz::mrOk);

  // No rows for the key: "必须选择一个记录", the window stays.
  exec("DELETE FROM SYS_PRINT_NAME_TABLE");
  auto empty = window(false);
  run(*empty, [&] {
    responder().answer("必须选择一个记录", qz::mrOk);
    empty->button_Ok->click();
    EXPECT_TRUE(empty->isVisible());
    empty->button_close->click();
  });
}

TEST_F(CatalogueWindow, RenamingStampsTheTypeAndNeedsATitle) {
  auto form = window(false);
  run(*form, [&] {
    form->Query->SetRecNo(1);
    press(*form, Qt::Key_F6);
    ASSERT_EQ(form->Query->State(), TDataSetState::dsEdit);
    EXPECT_FALSE(form->button_Ok->isEnabled());
    // F3 does not take a row being edited; closing is refused.
    press(*form, Qt::Key_F3);
    EXPECT_TRUE(form->isVisible());
    responder().answer("必须保存或取消新增、修改的数据", qz::mrOk);
    form->close();
    EXPECT_TRUE(form->isVisible());

    form->QZDBEdit1->SetText(QString());
    responder().answer("报表名称必须有一个值", qz::mrOk);
    press(*form, Qt::Key_F8);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsEdit);
    form->QZDBEdit1->SetText("新名");
    press(*form, Qt::Key_F8);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(form->button_Ok->isEnabled());
    form->button_close->click();
  });
  EXPECT_EQ(GetSqlValue("QZVeltrumDataBase",
                        "SELECT PRINT_NAME FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = "
                        "'BX240305090000'"),
            QString("新名"));
}

TEST_F(CatalogueWindow, TheKeysActOnlyWhileTheirButtonsAreEnabled) {
  auto form = window(false);
  run(*form, [&] {
    // Browsing: save and cancel are off, so F8 and F9 do nothing; F5 never adds.
    press(*form, Qt::Key_F5);
    press(*form, Qt::Key_F8);
    press(*form, Qt::Key_F9);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(listed(*form).size(), 3);
    press(*form, Qt::Key_F6);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsEdit);
    // Editing: edit and delete are off.
    EXPECT_FALSE(form->button_delete->isEnabled());
    press(*form, Qt::Key_F7);
    press(*form, Qt::Key_F6);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsEdit);
    press(*form, Qt::Key_F9);
    EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);
    press(*form, Qt::Key_F12);
    EXPECT_FALSE(form->isVisible());
  });
  EXPECT_EQ(catalogue().size(), 5);
}

TEST_F(CatalogueWindow, DeletingATemplateTakesItsContentOnly) {
  struct Case {
    bool inTable;
    const char *gone;
    int rowsLeft, blobsLeft;
  } cases[] = {{false, "BX240305090001", 4, 5}, {true, "BX240305090003", 3, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.inTable ? "in the table" : "in the folder");
    auto form = window(c.inTable);
    run(*form, [&] {
      form->Query->SetRecNo(2);
      responder().answer("请确认是否删除 ?", qz::mrYes);
      press(*form, Qt::Key_F7);
      EXPECT_EQ(listed(*form).size(), c.rowsLeft - 2);  // two rows are of another key or type
      form->button_close->click();
    });
    EXPECT_FALSE(catalogue().join(',').contains(c.gone));
    EXPECT_EQ(catalogue().size(), c.rowsLeft);
    EXPECT_EQ(blobIds().size(), c.blobsLeft);
    EXPECT_EQ(blobIds().contains(c.gone), !c.inTable);
    EXPECT_EQ(fileThere(c.gone), c.inTable);
    for (const char *kept : {"BX240305090000", "BX240305090002", "BX240305090004"}) {
      EXPECT_TRUE(fileThere(kept));
      EXPECT_TRUE(blobIds().contains(kept));
    }
  }
}

TEST_F(CatalogueWindow, AFailedDeletionKeepsRowAndContentTogether) {
  struct Case {
    const char *name;
    bool inTable;
    const char *trigger;  // what refuses
    const char *message;  // what the user is told
    qz::MessageIcon icon;
  } cases[] = {
      {"the row refused, folder", false,
       "CREATE TRIGGER refuse BEFORE DELETE ON SYS_PRINT_NAME_TABLE BEGIN "
       "SELECT RAISE(ABORT, 'kept'); END",
       "数据删除过程发生错误", qz::MessageIcon::Error},
      {"the row refused, table", true,
       "CREATE TRIGGER refuse BEFORE DELETE ON SYS_PRINT_NAME_TABLE BEGIN "
       "SELECT RAISE(ABORT, 'kept'); END",
       "数据删除过程发生错误", qz::MessageIcon::Error},
      {"the blob refused", true,
       "CREATE TRIGGER refuse BEFORE DELETE ON SYS_PRINT_ARCHIVE_MASTER_TABLE BEGIN "
       "SELECT RAISE(ABORT, 'kept'); END",
       "报表模板删除过程发生错误", qz::MessageIcon::Warning},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    exec(QString::fromLatin1(c.trigger));
    auto form = window(c.inTable);
    run(*form, [&] {
      responder().answer("请确认是否删除 ?", qz::mrYes);
      responder().answer(QString::fromUtf8(c.message), qz::mrOk);
      form->button_delete->click();
      EXPECT_EQ(listed(*form).size(), 3);
      form->button_close->click();
    });
    EXPECT_EQ(catalogue().size(), 5);
    EXPECT_EQ(blobIds().size(), 5);
    EXPECT_TRUE(fileThere("BX240305090000"));
    exec("DROP TRIGGER refuse");
  }
  // A "No" to the question deletes nothing either.
  auto form = window(false);
  run(*form, [&] {
    responder().answer("请确认是否删除 ?", qz::mrNo);
    form->button_delete->click();
    form->button_close->click();
  });
  EXPECT_EQ(catalogue().size(), 5);
  EXPECT_TRUE(fileThere("BX240305090000"));
}

}  // namespace
