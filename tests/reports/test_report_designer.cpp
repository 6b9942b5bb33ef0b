// The template designer: how its state follows each event, the window the chooser's "新增报表"
// opens, saving into the catalogue (a folder file or a blob, renamed, copied, refused without
// either), opening from the catalogue or a file and refusing damaged templates, the closing
// question after typed text, previewing and printing what is drawn, and its commands with
// their refusals.
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFontDialog>
#include <QFontInfo>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

#include "platform/core/Clock.h"
#include "reports/Border.h"
#include "reports/Color.h"
#include "reports/SavePrintTableEditFormUnit.h"
#include "reports/TemplateCatalogue.h"
#include "reports/diagonal.h"
#include "reports/vsplit.h"
#include "tests/reports/DesignerFixtures.h"

namespace {

using namespace qz::report::test;

// Drives the designer window through its actions, buttons, mouse and keys, then compares the
// window's fields, the catalogue rows and the stored bytes with what the event should leave.
// Dialogs and messages appear while the triggering call is still running, so a test first queues
// their handlers in the order they will come up and only then triggers the command. Beyond the
// shared fixtures, the class adds a fixed clock, which makes new template ids predictable,
// templates stored in both homes, and typing into a cell. Closing depends on Saved, so tests set
// that field by hand where a question would be in the way.
class Designer : public DesignerTest {
 protected:
  void SetUp() override {
    DesignerTest::SetUp();
    // New template ids are made from this time: 2024-03-05 09:30:00 gives BX240305093000. Two ids
    // made in the same second are equal, so a test that needs another one moves the clock first.
    qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0)));
  }
  void TearDown() override {
    // The fixed time is global to the process; without the reset it would reach tests that run
    // after this one.
    qz::clock::reset();
    DesignerTest::TearDown();
  }
  // A catalogue row of the archive window with its template in the folder and in the table.
  void storeTemplate(const QString &id, const QString &title, const QStringList &lines) {
    // The index ArchiveForm and the type M are the values the designer itself stores in these
    // tests, so a prepared row looks like one saved from the window.
    exec(QStringLiteral("INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_ID, PRINT_INDEX, PRINT_NAME, "
                        "PRINT_TYPE) VALUES ('%1', 'ArchiveForm', '%2', 'M')")
             .arg(id, title));
    const QString path = qz::report::templateFilePath(folder, id);
    // The file is written first because the blob below is filled with the bytes read back from it.
    // Both homes then hold the same template, and a test picks one of them through
    // designer(inTable).
    writeTemplate(path, lines);
    TDatabase &d = db();
    d.Execute(QStringLiteral("INSERT INTO SYS_PRINT_ARCHIVE_MASTER_TABLE (PRINT_ID, PRINT_TABLE) "
                             "VALUES (:ID, :T)"),
              {{"ID", id}, {"T", fileBytes(path)}});
  }
  // The designer the chooser's "修改报表" opens on a stored template.
  TReportDesignForm *edit(const QString &id, bool inTable) {
    TReportDesignForm *form = designer(inTable);
    // The stored template is looked up by PrintId, so the id has to be in place before the open.
    // The open runs here, before the caller shows the window, so the answer to any message it
    // raises must be queued before edit() is called.
    form->PrintId = id;
    form->OpenStoredTemplate();
    return form;
  }
  // Types `text` into a cell through the control's in-place editor.
  static void typeInto(TReportDesignForm *form, TReportCell *cell, const QString &text) {
    // A press on a zoomed page only brings it back to its own size.
    if (form->ReportControl1->Scale() != 100) form->UpdateOldies(QString());
    // CellRect is in page units, so the centre of the cell goes through scaledToWidget before it
    // can serve as a position in the control. The scale is read only after the reset above, which
    // may have changed it.
    const ReportRect &r = cell->CellRect;
    const int scale = form->ReportControl1->Scale();
    const QPoint centre(qz::report::scaledToWidget((r.Left + r.Right) / 2, scale),
                        qz::report::scaledToWidget((r.Top + r.Bottom) / 2, scale));
    QTest::mouseDClick(form->ReportControl1, Qt::LeftButton, Qt::NoModifier, centre);
    // The editor is found by its object name among the control's children. If it is missing,
    // ASSERT_NE leaves only this helper and the calling test runs on, so the later checks of that
    // test fail as well.
    auto *editor = form->ReportControl1->findChild<QTextEdit *>("ReportCellEditor");
    ASSERT_NE(editor, nullptr);
    // A single key event with key code 0 carries the whole text, so a word of several characters
    // such as 未存 goes in at once. Text already in the cell is kept: typing 再 into a cell holding 页
    // gives 页再.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &key);
  }
  static bool isBxId(const QString &id) {
    // The length is 2 for the prefix and 12 for the digits of the time, as in BX240305093000, two
    // digits each from year to second.
    if (id.size() != 14 || !id.startsWith("BX")) return false;
    for (QChar c : id.mid(2))
      if (!c.isDigit()) return false;
    return true;
  }
  QString stored(const QString &column, const QString &id) {
    // The column is joined in bare because it is an identifier; the id is a value and goes through
    // QuotedStr.
    return GetSqlValue(
        "QZVeltrumDataBase",
        "SELECT " + column + " FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = " + QuotedStr(id));
  }
};

// ---------------------------------------------------------------------------------------------
// The state table.

TEST_F(Designer, EachEventGivesTheStateOfTheTable) {
  // The time in this id is 09:00:00 while the clock stands at 09:30:00, so the row further down
  // that saves into the database gets an id of its own and does not clash with this one.
  storeTemplate("BX240305090000", "档案", {"stored"});
  const QString file = tempPath() + "/wage.rep";
  writeTemplate(file, {"file"});
  const QString other = tempPath() + "/copy.rep";
  // The buffer works directly on streamBytes and is used by two rows, one that opens from it and
  // one that saves to it. Both objects must outlive the loop.
  QByteArray streamBytes = fileBytes(file);
  QBuffer stream(&streamBytes);
  stream.open(QIODevice::ReadWrite);

  struct State {
    bool fileMode, streamMode, bound;
    QString fileName;
    bool saved;
  };
  // "=" keeps the preset's value.
  struct Row {
    const char *event;
    State preset;
    std::function<void(TReportDesignForm *)> run;
    // Expected values are strings so that "=" can stand beside "1" and "0". For fileName the marks
    // file, stored and other are replaced by real paths in the loop, and other text, including the
    // empty one, is compared as it stands.
    const char *fileMode, *streamMode, *bound, *fileName, *saved;
  };
  // Both presets start in stream mode and unsaved, the opposite of what opening a file must leave.
  // A field the event forgot to set therefore shows up as a failure and cannot pass by luck.
  const State unbound{false, true, false, "preset", false};
  const State bound{false, true, true, "preset", false};
  const QList<Row> rows = {
      {"OpenTemplateFile", unbound, [&](auto *f) { f->OpenTemplateFile(file); }, "1", "0", "=",
       "file", "1"},
      {"OpenTemplateFile, bound", bound, [&](auto *f) { f->OpenTemplateFile(file); }, "1", "0", "=",
       "file", "1"},
      {"OpenTemplateStream",
       {true, false, true, "preset", false},
       [&](auto *f) { f->OpenTemplateStream(&stream); },
       "0",
       "1",
       "=",
       "=",
       "1"},
      {"OpenStoredTemplate from the folder", unbound,
       [&](auto *f) {
         f->PrintId = "BX240305090000";
         f->OpenStoredTemplate();
       },
       "1", "0", "1", "stored", "1"},
      {"OpenStoredTemplate from the table",
       {true, false, false, "preset", false},
       [&](auto *f) {
         // Clearing the folder and naming the table makes the blob the template's home. Of the
         // five fields only the binding is expected to change: the preset's modes, its file name
         // and even Saved = false stay.
         f->TemplateFolder.clear();
         f->TemplateDataTable = "SYS_PRINT_ARCHIVE_MASTER_TABLE";
         f->PrintId = "BX240305090000";
         f->OpenStoredTemplate();
       },
       "=",
       "=",
       "1",
       "=",
       "="},
      {"打开 from the catalogue's folder", unbound,
       [&](auto *f) {
         // Item 1 of the choice window is the database, item 2 a file, and 0 cancels. The second
         // handler confirms the catalogue's current row, which is the single stored one, as the
         // event that adds another comes later in the list.
         responder().onDialog(chooseItem(1));
         responder().onDialog([](QDialog &d) {
           d.show();
           static_cast<TSavePrintTableEditForm &>(d).button_Ok->click();
           return d.result();
         });
         f->ActionOpen->trigger();
       },
       "1", "0", "1", "stored", "1"},
      {"打开 a file", bound,
       [&](auto *f) {
         responder().onDialog(chooseItem(2));
         responder().onDialog(takeFile(file));
         f->ActionOpen->trigger();
       },
       "1", "0", "0", "file", "1"},
      {"新建表格 cancelled", bound,
       [&](auto *f) {
         // Even a cancelled dialog switches to file mode and drops the binding; the confirmed row
         // below expects the same five values.
         responder().onDialog(onDesignerDialog<TfrmNewTable>({}, false));
         f->ActionNewTable->trigger();
       },
       "1", "=", "0", "=", "="},
      {"新建表格 confirmed", bound, [&](auto *f) { newTable(f, 2, 2); }, "1", "=", "0", "=", "="},
      {"关闭 confirmed",
       {false, true, true, "preset", true},
       [&](auto *f) {
         // The expected name is the empty text and not "=", so a confirmed close has to clear
         // FileName as well as drop the binding. When the question is cancelled, the next row
         // expects all five fields untouched.
         responder().answer("确实要关闭报表吗？", qz::mrOk);
         f->ActionClose->trigger();
       },
       "1",
       "0",
       "0",
       "",
       "="},
      {"关闭 cancelled", bound,
       [&](auto *f) {
         responder().answer("确实要关闭报表吗？", qz::mrCancel);
         f->ActionClose->trigger();
       },
       "=", "=", "=", "=", "="},
      {"保存 a file",
       {true, false, false, "file", false},
       [&](auto *f) { f->ActionSave->trigger(); },
       "=",
       "=",
       "=",
       "=",
       "1"},
      {"保存 the folder file",
       {true, false, true, "preset", false},
       [&](auto *f) {
         // A bound template is saved under its PrintId, so FileName may keep the preset's text,
         // which names no real file.
         f->PrintId = "BX240305090000";
         f->ActionSave->trigger();
       },
       "=",
       "=",
       "=",
       "=",
       "1"},
      {"保存 the blob row",
       {true, false, true, "preset", false},
       [&](auto *f) {
         f->TemplateFolder.clear();
         f->TemplateDataTable = "SYS_PRINT_ARCHIVE_MASTER_TABLE";
         f->PrintId = "BX240305090000";
         f->ActionSave->trigger();
       },
       "=",
       "=",
       "1",
       "=",
       "1"},
      {"保存 the preview's stream",
       {false, true, false, "preset", false},
       [&](auto *f) {
         // Saving to the stream leaves Saved false, so the window goes on counting the template as
         // changed and will still ask when it is closed.
         f->TemplateStream = &stream;
         f->ActionSave->trigger();
       },
       "=",
       "=",
       "=",
       "=",
       "="},
      {"另存为 into the database", unbound,
       [&](auto *f) {
         // This window has not been bound to a catalogue row, so the save makes a new one and the
         // binding turns from false to true. The modes and the file name keep their preset values.
         responder().onDialog(chooseItem(1));
         responder().onDialog(enterTitle("甲"));
         f->ActionSaveAs->trigger();
       },
       "=", "=", "1", "=", "1"},
      {"另存为 a file", bound,
       [&](auto *f) {
         responder().onDialog(chooseItem(2));
         responder().onDialog(takeFile(other));
         f->ActionSaveAs->trigger();
       },
       "1", "0", "=", "other", "1"},
      {"a command marked changed",
       {true, false, true, "preset", true},
       [&](auto *f) { f->ActionInsertLine->trigger(); },
       "=",
       "=",
       "=",
       "=",
       "0"},
  };

  // Created: no template of any kind, nothing to save.
  TReportDesignForm *created = designer();
  EXPECT_FALSE(created->FileMode);
  EXPECT_FALSE(created->StreamMode);
  EXPECT_FALSE(created->CatalogueBound);
  EXPECT_TRUE(created->FileName.isEmpty());
  EXPECT_TRUE(created->Saved);

  const QString storedPath = qz::report::templateFilePath(folder, "BX240305090000");
  for (const Row &row : rows) {
    SCOPED_TRACE(row.event);
    TReportDesignForm *form = designer();
    show(form);
    // The presets are written after the window is shown, so nothing that happens on creation or
    // showing can overwrite them before the event runs.
    form->FileMode = row.preset.fileMode;
    form->StreamMode = row.preset.streamMode;
    form->CatalogueBound = row.preset.bound;
    form->FileName = row.preset.fileName == "file" ? file : row.preset.fileName;
    form->Saved = row.preset.saved;
    row.run(form);
    // An event that skipped an expected dialog or message fails here, under its own trace, and
    // does not leave the unused handler for the next row.
    responder().verifyAllUsed();
    const auto flag = [](const char *expected, bool preset) {
      return QString(expected) == "=" ? preset : QString(expected) == "1";
    };
    EXPECT_EQ(form->FileMode, flag(row.fileMode, row.preset.fileMode));
    EXPECT_EQ(form->StreamMode, flag(row.streamMode, row.preset.streamMode));
    EXPECT_EQ(form->CatalogueBound, flag(row.bound, row.preset.bound));
    const QString name = row.fileName;
    const QString presetName = row.preset.fileName == "file" ? file : row.preset.fileName;
    const QString expectedName = name == "="        ? presetName
                                 : name == "file"   ? file
                                 : name == "stored" ? storedPath
                                 : name == "other"  ? other
                                                    : name;
    EXPECT_EQ(form->FileName, expectedName);
    EXPECT_EQ(form->Saved, flag(row.saved, row.preset.saved));
    // Some events leave the form unsaved, and closing it would then ask a question for which no
    // answer is queued.
    form->Saved = true;
    form->close();
  }
}

// ---------------------------------------------------------------------------------------------
// The window "新增报表" opens.

TEST_F(Designer, AddShowsAnEmptyPageAtTheFittingScale) {
  TReportDesignForm *form = designer();
  show(form);
  EXPECT_EQ(form->windowTitle(), QString("[无报表]"));
  EXPECT_TRUE(form->isMaximized());
  EXPECT_EQ(form->ReportControl1->Lines().size(), 0u);
  const qint32 pageHeight = form->ReportControl1->KeptPageHeight();
  const qint32 pageWidth = form->ReportControl1->KeptPageWidth();
  // The fit works in whole percent and never enlarges. With a window 860 high and a page 1000
  // high, (860 - 160) * 100 / 1000 gives 70; a page that fits gives 100. The smaller of the two
  // directions becomes the zoom, so the page fits both ways.
  const int vertical =
      form->height() - 160 < pageHeight ? (form->height() - 160) * 100 / pageHeight : 100;
  const int horizontal =
      form->width() - 171 < pageWidth ? (form->width() - 171) * 100 / pageWidth : 100;
  EXPECT_EQ(form->Zoom, qMin(vertical, horizontal));
  EXPECT_EQ(form->ReportControl1->Scale(), form->Zoom);
  EXPECT_LT(form->Zoom, 100);
  // The page lies within the scroll box, in its middle across.
  const QRect page = form->ReportControl1->geometry();
  EXPECT_GE(page.left(), 5);
  // The first term is the gap to the right of the page and the second the gap to its left; they
  // may differ by up to 24 and still count as centred.
  EXPECT_LE(qAbs((form->ScrollBox1->width() - page.right()) - page.left()), 24);
  // The field lists of the chooser's fields; the font box on 宋体, the size box on 9.
  EXPECT_EQ(form->MasterFieldList->count(), 2);
  EXPECT_EQ(form->MasterFieldList->item(0)->text(), QString("档案编号"));
  EXPECT_EQ(form->DetailFieldList->count(), 1);
  EXPECT_EQ(form->DetailFieldList->item(0)->text(), QString("明细名称"));
  EXPECT_EQ(form->FontBox->currentText(), QString("宋体"));
  EXPECT_EQ(form->SizeBox->currentText(), QString("9"));
  EXPECT_EQ(form->ReportRunTime1->SetData, QStringList{"SetDataSet(M,ArchiveForm.Query);"});
  // Both lists draw on the same set: two master fields and one detail field make three.
  EXPECT_EQ(form->ReportRunTime1->PrintFields.size(), 3);
  qz::test::grabToPng(form, "designer_add");

  // "保存" before "新建表格" writes nothing and succeeds; closing does not ask.
  EXPECT_TRUE(form->SaveTemplate());
  // The empty page has neither a mode nor a binding, so there is nowhere to write. No handler is
  // queued either, because the choice window of 另存为 must not appear in this state.
  form->ActionSave->trigger();
  EXPECT_TRUE(QDir(folder).isEmpty());
  EXPECT_TRUE(catalogue().isEmpty());
  form->close();
  EXPECT_FALSE(form->isVisible());
}

// 新建表格 sets file mode but gives no FileName, so 保存 has to go on to the choice window of 另存为. Item
// 0 cancels it, and the captured caption is the proof that it was shown.
TEST_F(Designer, ANewTableThenSaveOffersTheSaveAsChoice) {
  TReportDesignForm *form = designer();
  show(form);
  newTable(form, 10, 6);
  ASSERT_EQ(form->ReportControl1->Lines().size(), 10u);
  EXPECT_EQ(form->ReportControl1->Lines()[0]->CellCount(), 6);
  // A template file without a name: saving asks where to.
  QString caption;
  responder().onDialog(chooseItem(0, &caption));
  form->ActionSave->trigger();
  EXPECT_EQ(caption, QString("操作选择窗口"));
  EXPECT_TRUE(form->FileMode);

  // A row count of 0 gives one line; an empty count is no number.
  TReportDesignForm *one = designer();
  show(one);
  newTable(one, 0, 3);
  EXPECT_EQ(one->ReportControl1->Lines().size(), 1u);
  TReportDesignForm *none = designer();
  show(none);
  responder().onDialog(
      onDesignerDialog<TfrmNewTable>([](TfrmNewTable &d) { d.RowsEdit->SetText(QString()); }));
  // The answer names no text; the message is matched afterwards by a fragment. The failed
  // conversion must end the command before it builds a line or sets file mode, which the last two
  // checks confirm.
  responder().answer(qz::mrOk);
  none->ActionNewTable->trigger();
  EXPECT_TRUE(responder().texts().last().contains("is not a valid integer value"));
  EXPECT_EQ(none->ReportControl1->Lines().size(), 0u);
  EXPECT_FALSE(none->FileMode);
}

// The refusal comes only after the dialog is confirmed, and the row is unbound all the same while
// the old content stays. In texts() each string is one line with its cells joined by a bar:
// writeTemplate puts the text into the first of two cells, so 一 reads back as 一 followed by a bar
// and an empty cell.
TEST_F(Designer, ANewTableOverAShownOneIsRefusedAndUnbindsTheRow) {
  storeTemplate("BX240305090000", "档案", {"一", "二"});
  TReportDesignForm *form = edit("BX240305090000", false);
  show(form);
  EXPECT_TRUE(form->CatalogueBound);
  EXPECT_EQ(texts(form), (QStringList{"一|", "二|"}));
  responder().onDialog(onDesignerDialog<TfrmNewTable>({}));
  responder().answer("关闭正在编辑的报表后，才能建立新表格。", qz::mrOk);
  form->ActionNewTable->trigger();
  EXPECT_EQ(texts(form), (QStringList{"一|", "二|"}));
  EXPECT_FALSE(form->CatalogueBound);
  EXPECT_TRUE(form->FileMode);
}

// ---------------------------------------------------------------------------------------------
// "另存为" into the database.

TEST_F(Designer, SaveAsIntoTheDatabaseInsertsRenamesAndCopies) {
  for (bool inTable : {false, true}) {
    SCOPED_TRACE(inTable ? "blob" : "folder");
    // Both rounds expect the same ids. Rows, blobs and files left by the folder round would make
    // the blob round fail on the id BX240305093000 being taken.
    exec("DELETE FROM SYS_PRINT_NAME_TABLE");
    exec("DELETE FROM SYS_PRINT_ARCHIVE_MASTER_TABLE");
    for (const QString &f : QDir(folder).entryList(QDir::Files)) QFile::remove(folder + "/" + f);
    // Reads the template from whichever home the round uses, so that one set of expectations
    // serves both.
    const auto content = [&](const QString &id) {
      return inTable ? blob(id) : fileBytes(qz::report::templateFilePath(folder, id));
    };

    TReportDesignForm *form = designer(inTable);
    show(form);
    newTable(form, 2, 2);
    typeInto(form, cellAt(form, 0, 0), "甲");
    responder().onDialog(chooseItem(1));
    responder().onDialog(enterTitle("A"));
    form->ActionSaveAs->trigger();
    ASSERT_EQ(catalogue().size(), 1);
    // catalogue() gives a row as id, index, title and type joined by bars, so section 0 is the id.
    // The size was asserted just before because indexing an empty list is not allowed.
    const QString id = catalogue()[0].section('|', 0, 0);
    EXPECT_TRUE(isBxId(id)) << id.toStdString();
    EXPECT_EQ(id, QString("BX240305093000"));
    EXPECT_EQ(catalogue()[0], id + "|ArchiveForm|A|M");
    EXPECT_EQ(texts(content(id)), (QStringList{"甲|", "|"}));
    EXPECT_EQ(form->PrintId, id);
    EXPECT_EQ(form->TemplateTitle, QString("A"));
    EXPECT_TRUE(form->Saved);
    // The file is the id in lower case; the blob leaves the folder empty.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              inTable ? QStringList() : QStringList{id.toLower()});

    // The second, in the same window, renames that row and overwrites its content.
    typeInto(form, cellAt(form, 1, 1), "乙");
    // The window is now tied to the row it made, so no new id is needed. The clock still stands at
    // 09:30:00, and a second insert would run into the id taken a moment ago.
    responder().onDialog(chooseItem(1));
    responder().onDialog(enterTitle("B"));
    form->ActionSaveAs->trigger();
    EXPECT_EQ(catalogue(), QStringList{id + "|ArchiveForm|B|M"});
    EXPECT_EQ(texts(content(id)), (QStringList{"甲|", "|乙"}));
    form->close();

    // Opened for "edit": the first "另存为" copies the template under a new id.
    qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 31, 0)));
    // This window only opened the row and did not create it, so 另存为 must leave the original under
    // the title B. The moved clock gives the copy the id BX240305093100, and its content is the
    // same as the original's.
    TReportDesignForm *editing = edit(id, inTable);
    show(editing);
    responder().onDialog(chooseItem(1));
    responder().onDialog(enterTitle("C"));
    editing->ActionSaveAs->trigger();
    const QStringList rows = catalogue();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], id + "|ArchiveForm|B|M");
    EXPECT_EQ(rows[1], "BX240305093100|ArchiveForm|C|M");
    EXPECT_EQ(texts(content("BX240305093100")), (QStringList{"甲|", "|乙"}));
    editing->close();
    // Puts the time back so that the blob round gets BX240305093000 for its first id again.
    qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0)));
  }
}

// Ids are as fine as one second, so a row made elsewhere in the same second blocks the insert. Two
// messages follow in a fixed order, the duplicate id and then the failed title save. The window
// has to stay unbound and without a PrintId, or its next save would write over the other window's
// template.
TEST_F(Designer, ANewIdTakenAlreadyIsRefusedAndNothingIsWritten) {
  // Another window's template took the id of this second.
  storeTemplate("BX240305093000", "别的", {"别的"});
  TReportDesignForm *form = designer();
  show(form);
  newTable(form, 1, 1);
  responder().onDialog(chooseItem(1));
  responder().onDialog(enterTitle("新的"));
  responder().answer("报表模板记录编号重复", qz::mrOk);
  responder().answer("报表模板标题保存过程发生错误", qz::mrOk);
  form->ActionSaveAs->trigger();
  EXPECT_EQ(catalogue(), QStringList{"BX240305093000|ArchiveForm|别的|M"});
  EXPECT_EQ(texts(fileBytes(qz::report::templateFilePath(folder, "BX240305093000"))),
            QStringList{"别的|"});
  EXPECT_FALSE(form->CatalogueBound);
  EXPECT_TRUE(form->PrintId.isEmpty());
  // The rejected insert must be withdrawn from the query; a record still pending there would get
  // in the way of the second attempt below.
  EXPECT_EQ(form->Query->State(), TDataSetState::dsBrowse);

  // A second later the id is free.
  qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 1)));
  responder().onDialog(chooseItem(1));
  responder().onDialog(enterTitle("新的"));
  form->ActionSaveAs->trigger();
  EXPECT_EQ(form->PrintId, QString("BX240305093001"));
  EXPECT_EQ(catalogue().size(), 2);
}

// The title entry comes after the choice of the database and before anything is written, so a
// cancel at that point can leave both the catalogue and the folder empty.
TEST_F(Designer, TheTitleIsRequiredStoredAsTypedAndACancelSavesNothing) {
  TReportDesignForm *form = designer();
  show(form);
  newTable(form, 1, 1);
  // Cancelled: "报表模板没有保存到数据库里", nothing written.
  responder().onDialog(chooseItem(1));
  responder().onDialog(onDesignerDialog<TSavePrintTableForm>({}, false));
  responder().answer("报表模板没有保存到数据库里", qz::mrOk);
  form->ActionSaveAs->trigger();
  EXPECT_TRUE(catalogue().isEmpty());
  EXPECT_TRUE(QDir(folder).isEmpty());

  // Blanks: refused in the entry; blanks around a title are kept.
  responder().onDialog(chooseItem(1));
  // The refusal of a blank title comes up while the entry dialog is still open, so its answer is
  // queued inside this handler, right before the click that raises it. The dialog has to be shown
  // first, or isVisible could not tell that the refused OK kept it open.
  responder().onDialog([&](QDialog &d) {
    auto &entry = static_cast<TSavePrintTableForm &>(d);
    d.show();
    entry.TitleEdit->SetText("   ");
    responder().answer("必须输入报表模板标题", qz::mrOk);
    entry.OkButton->click();
    EXPECT_TRUE(d.isVisible());
    entry.TitleEdit->SetText("  借阅单 ");
    entry.OkButton->click();
    return d.result();
  });
  form->ActionSaveAs->trigger();
  ASSERT_EQ(catalogue().size(), 1);
  // Two blanks before the title and one after it must survive, both in the table and in the
  // window.
  EXPECT_EQ(stored("PRINT_NAME", form->PrintId), QString("  借阅单 "));
  EXPECT_EQ(form->TemplateTitle, QString("  借阅单 "));
}

TEST_F(Designer, SaveAsIntoTheDatabaseWithoutFolderOrTableIsRefused) {
  // A designer of the report preview or the run time: no catalogue context.
  auto *form = new TReportDesignForm;
  // Created without the designer() helper, the window has no template folder or table set, and the
  // test owns it.
  std::unique_ptr<TReportDesignForm> owned(form);
  form->DatabaseName = "QZVeltrumDataBase";
  form->show();
  newTable(form, 1, 1);
  // 新建表格 leaves Saved as it was, and a fresh window starts with true. Setting false here makes it
  // visible if the refused save wrongly marks the template as saved.
  form->Saved = false;
  responder().onDialog(chooseItem(1));
  responder().answer("没有保存模板文件的路经或数据表,不能保存报表模板文件", qz::mrOk);
  form->ActionSaveAs->trigger();
  EXPECT_TRUE(catalogue().isEmpty());
  EXPECT_TRUE(blobIds().isEmpty());
  EXPECT_FALSE(form->CatalogueBound);
  EXPECT_FALSE(form->Saved);
  // "打开" from the database refuses likewise.
  responder().onDialog(chooseItem(1));
  responder().answer("没有保存模板的文件或数据表,不能打开报表模板文件", qz::mrOk);
  form->ActionOpen->trigger();
  // The refusals left the form unsaved, and closing it in that state would raise the question.
  form->Saved = true;
}

// The checks run in order: first the id, then the folder or table. With the id missing only the
// first message is expected, and once the id is set the same call gets as far as the second.
TEST_F(Designer, SavingABoundTemplateNeedsItsIdAndAHome) {
  TReportDesignForm *form = designer();
  show(form);
  form->CatalogueBound = true;
  responder().answer("没有报表模板记录编号,报表模板不能保存", qz::mrOk);
  EXPECT_FALSE(form->SaveTemplate());
  form->PrintId = "BX240305090000";
  form->TemplateFolder.clear();
  responder().answer("没有保存模板文件的路经或数据表,不能保存报表模板文件", qz::mrOk);
  EXPECT_FALSE(form->SaveTemplate());
  // Closing then stays: the question's "是" cannot save.
  form->Saved = false;
  // 是 runs the same save, which now passes the id check and fails on the missing home. A failed
  // save has to stop the close, otherwise the unsaved work would go with the window.
  responder().answer(qz::mrYes);
  responder().answer("没有保存模板文件的路经或数据表,不能保存报表模板文件", qz::mrOk);
  form->close();
  EXPECT_TRUE(form->isVisible());
}

// ---------------------------------------------------------------------------------------------
// Opening.

TEST_F(Designer, OpeningFromTheCatalogue) {
  storeTemplate("BX240305090001", "第一", {"一"});
  storeTemplate("BX240305090002", "第二", {"二"});
  for (bool inTable : {false, true}) {
    SCOPED_TRACE(inTable ? "blob" : "folder");
    TReportDesignForm *form = designer(inTable);
    show(form);
    responder().onDialog(chooseItem(1));
    responder().onDialog([](QDialog &d) {
      auto &catalogueForm = static_cast<TSavePrintTableEditForm &>(d);
      d.show();
      // Record numbers start at 1, so this moves to 第二. Choosing a row other than the first shows
      // that the one under the cursor is opened.
      catalogueForm.Query->SetRecNo(2);
      catalogueForm.button_Ok->click();
      return d.result();
    });
    form->ActionOpen->trigger();
    EXPECT_EQ(texts(form), QStringList{"二|"});
    EXPECT_EQ(form->PrintId, QString("BX240305090002"));
    EXPECT_EQ(form->TemplateTitle, QString("第二"));
    EXPECT_TRUE(form->CatalogueBound);
    // The empty page was fitted to the window; an opened template returns to its own size, at
    // which a press reaches the cells.
    EXPECT_EQ(form->Zoom, 100);
    EXPECT_EQ(form->ReportControl1->Scale(), 100);
  }
}

// The catalogue row exists while neither the folder nor the table holds its template. Both ways of
// opening must leave the window unbound; were it still bound, the next save would create an empty
// template under this id.
TEST_F(Designer, AMissingTemplateIsToldAndTheWindowStaysAsItWas) {
  exec(
      "INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_ID, PRINT_INDEX, PRINT_NAME, PRINT_TYPE) VALUES "
      "('BX240305090009', 'ArchiveForm', '丢失', 'M')");
  const QString path = qz::report::templateFilePath(folder, "BX240305090009");
  for (bool inTable : {false, true}) {
    SCOPED_TRACE(inTable ? "blob" : "folder");
    // The folder message names the full path on its first line, while the blob message has no path
    // to give.
    const QString message = inTable ? QString("数据库里没有找到报表模版文件")
                                    : "报表模版文件:" + path + "\r\n没有找到报表模版文件";
    // Through "打开".
    TReportDesignForm *form = designer(inTable);
    show(form);
    responder().onDialog(chooseItem(1));
    responder().onDialog([](QDialog &d) {
      d.show();
      static_cast<TSavePrintTableEditForm &>(d).button_Ok->click();
      return d.result();
    });
    responder().answer(message, qz::mrOk);
    form->ActionOpen->trigger();
    EXPECT_FALSE(form->CatalogueBound);
    EXPECT_TRUE(form->PrintId.isEmpty());
    EXPECT_EQ(form->ReportControl1->Lines().size(), 0u);

    // Through the chooser's "修改报表": an empty page, unbound; "保存" writes nothing.
    responder().answer(message, qz::mrOk);
    // edit() opens the template itself, so the message comes up inside this call and its answer is
    // already queued above.
    TReportDesignForm *edited = edit("BX240305090009", inTable);
    show(edited);
    EXPECT_FALSE(edited->CatalogueBound);
    EXPECT_EQ(edited->ReportControl1->Lines().size(), 0u);
    // True here means that there was nothing to save. The checks after it make sure that neither a
    // file nor a blob came into being.
    EXPECT_TRUE(edited->SaveTemplate());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(blobIds().isEmpty());
  }
}

// The title loses the extension in either case of letters, and a name without one is taken whole.
// The window caption, in contrast, shows the full path as it was chosen.
TEST_F(Designer, AFileOpenedGivesItsNameWithoutExtensionAsTitle) {
  for (const char *name : {"Wage.REP", "Wage.rep", "Wage"}) {
    SCOPED_TRACE(name);
    const QString file = tempPath() + "/" + name;
    writeTemplate(file, {name});
    TReportDesignForm *form = designer();
    show(form);
    responder().onDialog(chooseItem(2));
    responder().onDialog(takeFile(file));
    form->ActionOpen->trigger();
    EXPECT_EQ(form->TemplateTitle, QString("Wage"));
    EXPECT_EQ(form->windowTitle(), file);
    EXPECT_EQ(texts(form), QStringList{QString(name) + "|"});
    // Removed in each round, so that names differing only in the case of their extension never lie
    // in the folder together.
    QFile::remove(file);
  }
  // The open and save dialogs offer *.Rep files; saving as proposes ".ept".
  TReportDesignForm *form = designer();
  show(form);
  newTable(form, 1, 1);
  // Starts on the value opposite to the expected one, so the later check proves that the dialog
  // was seen and was a save dialog.
  QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
  QString suffix;
  const QString saved = tempPath() + "/saved.ept";
  responder().onDialog(chooseItem(2));
  responder().onDialog(takeFile(saved, &mode, &suffix));
  form->ActionSaveAs->trigger();
  EXPECT_EQ(mode, QFileDialog::AcceptSave);
  EXPECT_EQ(suffix, QString("ept"));
  EXPECT_EQ(form->FileName, saved);
  // A table of 1 by 1 has a single empty cell, so its line reads back as an empty string with no
  // bar in it.
  EXPECT_EQ(texts(fileBytes(saved)), QStringList{""});
}

TEST_F(Designer, ADamagedTemplateIsRefusedAndTheWindowKeepsWhatItShowed) {
  const QString damaged = tempPath() + "/damaged.rep";
  {
    QFile f(damaged);
    f.open(QIODevice::WriteOnly);
    f.write("not a template at all");
  }
  const QString good = tempPath() + "/good.rep";
  writeTemplate(good, {"good"});

  TReportDesignForm *form = designer();
  show(form);
  // Opened through the method, the form keeps an empty TemplateTitle, whereas 打开 would set it from
  // the file name. The empty title checked below therefore shows that the refused file did not
  // leave its own name behind.
  ASSERT_TRUE(form->OpenTemplateFile(good));
  responder().onDialog(chooseItem(2));
  responder().onDialog(takeFile(damaged));
  responder().answer("格式不正确", qz::mrOk);
  form->ActionOpen->trigger();
  EXPECT_EQ(texts(form), QStringList{"good|"});
  EXPECT_EQ(form->FileName, good);
  EXPECT_EQ(form->TemplateTitle, QString());

  // A damaged blob row likewise.
  exec(
      "INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_ID, PRINT_INDEX, PRINT_NAME, PRINT_TYPE) VALUES "
      "('BX240305090008', 'ArchiveForm', '坏', 'M')");
  exec(
      "INSERT INTO SYS_PRINT_ARCHIVE_MASTER_TABLE (PRINT_ID, PRINT_TABLE) VALUES "
      "('BX240305090008', x'AA5701')");
  responder().answer("格式不正确", qz::mrOk);
  // The open runs within edit(), so the refusal is met before the window is ever shown; the form
  // is still returned, empty and unbound.
  TReportDesignForm *edited = edit("BX240305090008", true);
  EXPECT_FALSE(edited->CatalogueBound);
  EXPECT_EQ(edited->ReportControl1->Lines().size(), 0u);

  // The program's template parameter: read when a designer is created.
  TReportDesignForm::SetStartTemplateFile(good);
  // The start file is a static setting, read while the form is being constructed, so it must be
  // set before designer() is called and has no effect on windows that already exist.
  TReportDesignForm *started = designer();
  EXPECT_EQ(started->FileName, good);
  EXPECT_TRUE(started->FileMode);
  EXPECT_EQ(texts(started), QStringList{"good|"});
  TReportDesignForm::SetStartTemplateFile(damaged);
  responder().answer("格式不正确", qz::mrOk);
  // The refusal is raised during construction and must not prevent it: the window comes up empty,
  // in no mode and with the caption of a designer without a template.
  TReportDesignForm *refused = designer();
  EXPECT_FALSE(refused->FileMode);
  EXPECT_EQ(refused->windowTitle(), QString("[无报表]"));
}

// ---------------------------------------------------------------------------------------------
// Closing the window.

TEST_F(Designer, TypedTextAndDraggedEdgesMarkTheTemplateChanged) {
  const QString file = tempPath() + "/typed.rep";
  writeTemplate(file, {"a", "b"});
  TReportDesignForm *form = designer();
  show(form);
  form->OpenTemplateFile(file);
  form->UpdateOldies(file);
  // Opening a template and bringing the page to size are not edits. Without this check a form that
  // was already marked changed would make the typing test below meaningless.
  EXPECT_TRUE(form->Saved);
  typeInto(form, cellAt(form, 0, 1), "x");
  EXPECT_EQ(cellAt(form, 0, 1)->CellText(), QString("x"));
  EXPECT_FALSE(form->Saved);

  // A dragged row edge too.
  form->Saved = true;
  // Copied by value because the drag changes the cell's own rectangle. typeInto has left the page
  // at scale 100, so page units can be used as positions in the control.
  const ReportRect r = cellAt(form, 1, 0)->CellRect;
  const int x = r.Left + 20;
  // The press lands 2 units above the lower edge, close enough to take hold of it, and 20 from the
  // left side to keep clear of the corner. The release 20 below the edge makes the row taller.
  QTest::mousePress(form->ReportControl1, Qt::LeftButton, Qt::NoModifier, {x, r.Bottom - 2});
  QTest::mouseMove(form->ReportControl1, {x, r.Bottom + 20});
  QTest::mouseRelease(form->ReportControl1, Qt::LeftButton, Qt::NoModifier, {x, r.Bottom + 20});
  EXPECT_FALSE(form->Saved);

  // Closing asks: Cancel stays, "是" saves the file and closes.
  responder().answer("保存报表按“是”，不保存报表按“否”，取消本次操作按“取消”", qz::mrCancel);
  form->close();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(responder().messages().last().title, QString("注意"));
  EXPECT_EQ(responder().messages().last().buttons, qz::MessageButtons::YesNoCancel);
  // Answered with 是, the form saves to the file it was opened from, without a further dialog. The
  // contents read back at the end must hold the typed x.
  responder().answer(qz::mrYes);
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(texts(fileBytes(file)), (QStringList{"a|x", "b|"}));
}

TEST_F(Designer, YesClosesOnlyWhenTheSaveSucceedsNoClosesWithoutSaving) {
  TReportDesignForm *form = designer();
  show(form);
  newTable(form, 1, 2);
  typeInto(form, cellAt(form, 0, 0), "未存");
  // "是" on a template without a file: the save-as choice cancelled saves nothing, so the
  // window stays.
  responder().answer(qz::mrYes);
  // The table has no file name yet, so 是 leads to the choice window, and 0 cancels it. A cancelled
  // choice counts as a failed save, which keeps the window open and the template unsaved.
  responder().onDialog(chooseItem(0));
  form->close();
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->Saved);
  // "否" closes without saving.
  responder().answer(qz::mrNo);
  // 否 must not touch Saved's target at all: folder and catalogue stay empty although the form held
  // typed text.
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(QDir(folder).isEmpty());
  EXPECT_TRUE(catalogue().isEmpty());
}

TEST_F(Designer, SavingThePreviewsStreamLeavesItCountedAsChanged) {
  QByteArray bytes;
  {
    ReportPage page;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    qz::report::writeTemplate(b, 0, page);
  }
  writeTemplate(tempPath() + "/p.rep", {"页"});
  bytes = fileBytes(tempPath() + "/p.rep");
  // The form refers to this buffer by pointer. Being declared before the form, the buffer is
  // destroyed after it, and bytes outlives both.
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadWrite);
  auto form = std::make_unique<TReportDesignForm>();
  form->ActionPreview->setEnabled(false);
  ASSERT_TRUE(form->OpenTemplateStream(&stream));
  form->show();
  typeInto(form.get(), cellAt(form.get(), 0, 1), "改");
  form->ActionSave->trigger();
  // The buffer writes through to bytes, so the result can be read without closing the stream.
  EXPECT_EQ(texts(bytes), QStringList{"页|改"});
  EXPECT_FALSE(form->Saved);
  typeInto(form.get(), cellAt(form.get(), 0, 0), "再");
  responder().answer(qz::mrYes);
  form->close();
  EXPECT_FALSE(form->isVisible());
  // The second save replaces the first one in the stream. bytes must hold one template with both
  // edits, not the new one appended to the old.
  EXPECT_EQ(texts(bytes), QStringList{"页再|改"});
}

// ---------------------------------------------------------------------------------------------
// Previewing and printing.

TEST_F(Designer, PreviewAndPrintUseTheUnsavedContentAndSaveNothing) {
  // The rows the preview shows: a query of the caller's window stands in for the archives.
  exec("INSERT INTO SYS_PRINT_TABLE (PRINT_NAME, TOP_MARGIN) VALUES ('甲卷', 1)");
  exec("INSERT INTO SYS_PRINT_TABLE (PRINT_NAME, TOP_MARGIN) VALUES ('乙卷', 2)");
  // The ordering puts 甲卷, with margin 1, ahead of 乙卷, so the opened query stands on the record
  // whose values are looked for below.
  TQuery archives;
  archives.DatabaseName = "QZVeltrumDataBase";
  archives.SetSQLText("SELECT * FROM SYS_PRINT_TABLE ORDER BY TOP_MARGIN");
  archives.Open();
  RecordingPreview preview;
  // The recording preview takes the place of the real window, so it has to be registered before
  // the command runs. It counts the previews and keeps the text of the pages.
  TReportRunTime::SetWindows(&preview);

  TReportDesignForm *form = designer();
  // Cells hold the captions, and the field list maps them to columns: {档案编号} is filled from
  // PRINT_NAME, giving 甲卷, and {档案名称} from TOP_MARGIN, giving 1. Both are set before the window is
  // shown.
  form->PrintFields = {{"PRINT_NAME", "档案编号", "M", true, false},
                       {"TOP_MARGIN", "档案名称", "M", true, false}};
  form->PreviewDataSet = &archives;
  show(form);
  newTable(form, 2, 2);
  select(form, 0, 0);
  form->VariableBox->setCurrentIndex(0);
  form->VariableSelect(0);  // <单位名称>
  select(form, 1, 0);
  form->MasterFieldList->setCurrentRow(0);
  form->MasterInsertClick();  // {档案编号}
  select(form, 1, 1);
  form->MasterFieldList->setCurrentRow(1);
  form->MasterInsertClick();  // {档案名称}
  form->ActionPreview->trigger();
  ASSERT_EQ(preview.previews, 1);
  ASSERT_EQ(preview.shownPages.size(), 1);
  EXPECT_TRUE(preview.shownPages[0].contains("档案馆"));
  EXPECT_TRUE(preview.shownPages[0].contains("甲卷"));
  EXPECT_TRUE(preview.shownPages[0].contains("1"));
  // Previewing works on the content in the window and is not a save, so the edits still count as
  // unsaved.
  EXPECT_FALSE(form->Saved);
  EXPECT_TRUE(QDir(folder).isEmpty());

  // Printing: every page to the current printer (the PDF printer) without a dialog.
  form->TemplateTitle = "档案目录";
  form->ActionPrint->trigger();
  ASSERT_TRUE(QFile::exists(printers.pdfFile));
  QProcess pdftotext;
  // The printed file is checked through its text. The dash makes pdftotext write to standard
  // output; the program must be installed on the machine that runs the test.
  pdftotext.start("pdftotext", {printers.pdfFile, "-"});
  ASSERT_TRUE(pdftotext.waitForFinished(30000));
  const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
  EXPECT_TRUE(text.contains("档案馆"));
  EXPECT_TRUE(text.contains("甲卷")) << text.toStdString();
  EXPECT_FALSE(form->Saved);
  EXPECT_TRUE(catalogue().isEmpty());

  // Without any printer: "未安装打印机", nothing built.
  printers.pdfPrinter = false;
  for (QAction *action : {form->ActionPreview, form->ActionPrint}) {
    responder().answer("未安装打印机", qz::mrOk);
    action->trigger();
    EXPECT_EQ(responder().messages().last().title, QString("提示信息"));
    EXPECT_EQ(responder().messages().last().icon, qz::MessageIcon::Warning);
  }
  // The count still stands at the one preview made earlier, so the refused command stopped before
  // it reached the preview window.
  EXPECT_EQ(preview.previews, 1);
  form->Saved = true;
}

// ---------------------------------------------------------------------------------------------
// Commands.

TEST_F(Designer, CommandsThatNeedACellRefuseWithTheirTextsAndCaptions) {
  TReportDesignForm *form = designer();
  show(form);
  newTable(form, 2, 2);
  // A case is started either by its action or, for the two insert buttons, which have none here,
  // by the press function.
  struct Case {
    QAction *action;
    std::function<void()> press;
    const char *text;
    const char *caption;
  };
  // The texts differ in small ways that the test pins down: the picture and insert commands say
  // 请先选择, the other three 请选择, and the border command alone uses the caption 警告.
  const QList<Case> cases = {
      {form->ActionBorder, {}, "请选择单元格!!!", "警告"},
      {form->ActionFont, {}, "请选择单元格!!!", "提示信息"},
      {form->ActionColor, {}, "请选择单元格!!!", "提示信息"},
      {form->ActionLoadPicture, {}, "请先选择单元格!!!", "提示信息"},
      {form->ActionClearPicture, {}, "请先选择单元格!!!", "提示信息"},
      {nullptr, [&] { form->MasterInsertButton->click(); }, "请先选择单元格!!!", "提示信息"},
      {nullptr, [&] { form->DetailInsertButton->click(); }, "请先选择单元格!!!", "提示信息"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Set again for every case, so the check after it shows that this very refusal did not mark
    // the template as changed.
    form->Saved = true;
    responder().answer(QString::fromUtf8(c.text), qz::mrOk);
    c.action ? c.action->trigger() : c.press();
    EXPECT_EQ(responder().messages().last().title, QString::fromUtf8(c.caption));
    EXPECT_EQ(responder().messages().last().icon, qz::MessageIcon::Warning);
    EXPECT_TRUE(form->Saved);
  }
  // No current cell: these do nothing at all.
  for (QAction *action : {form->ActionAddLine, form->ActionVSplitCell, form->ActionDiagonal})
    action->trigger();
  // These calls and the actions above raise no message, so no answer is queued for them; the test
  // only sees that Saved and the cells are unchanged.
  form->FormatSelect(2);
  form->VariableSelect(0);
  form->ToolFontChange();
  EXPECT_TRUE(form->Saved);
  EXPECT_EQ(texts(form), (QStringList{"|", "|"}));

  // The insert buttons: a field must be chosen, and the current cell must be selected.
  select(form, 0, 0);
  form->MasterFieldList->setCurrentRow(-1);
  responder().answer("没有选择数据字段", qz::mrOk);
  form->MasterInsertButton->click();
  form->MasterFieldList->setCurrentRow(0);
  // Selects (1,1) and then takes it away again, which leaves no cell selected while
  // LastSelectedCell still returns one. That is the state the refusal below is about: a current
  // cell alone is not enough for inserting a field.
  form->ReportControl1->RemoveSelectedCell(cellAt(form, 0, 0));
  form->ReportControl1->AddSelectedCell(cellAt(form, 1, 1));
  form->ReportControl1->RemoveSelectedCell(cellAt(form, 1, 1));
  ASSERT_NE(form->ReportControl1->LastSelectedCell(), nullptr);
  responder().answer("请先选择单元格", qz::mrOk);
  form->MasterInsertButton->click();
  EXPECT_EQ(responder().messages().last().title, QString("提示信息"));
  EXPECT_TRUE(form->Saved);
}

TEST_F(Designer, TextCommandsWriteIntoTheCurrentAndEverySelectedCell) {
  TReportDesignForm *form = designer();
  show(form);
  newTable(form, 2, 3);
  struct Case {
    std::function<void()> run;
    QString text;
  };
  // The brackets tell the kinds of text apart: variables stand in angle brackets, master fields in
  // braces and detail fields in square brackets.
  const QList<Case> cases = {
      {[&] { form->VariableSelect(form->VariableBox->findText("PageNum/")); }, "<PageNum/>"},
      {[&] { form->VariableSelect(form->VariableBox->findText("SumPage()")); }, "<SumPage()>"},
      {[&] {
         form->MasterFieldList->setCurrentRow(0);
         form->MasterInsertButton->click();
       },
       "{档案编号}"},
      {[&] {
         form->DetailFieldList->setCurrentRow(0);
         form->DetailInsertButton->click();
       },
       "[明细名称]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    form->Saved = true;
    select(form, 0, 0);
    // The current cell is (0,0) and (1,2) is added to the selection, so the two are in different
    // lines and columns. For the page number the lines read <PageNum/> with two empty cells after
    // it, and two empty cells with <PageNum/> behind them.
    form->ReportControl1->AddSelectedCell(cellAt(form, 1, 2));
    c.run();
    EXPECT_EQ(texts(form), (QStringList{c.text + "||", "||" + c.text}));
    EXPECT_FALSE(form->Saved);
    // The tool rows' font is given to them: 宋体 at 9 points.
    EXPECT_EQ(cellAt(form, 1, 2)->GetLogFont().lfHeight, -12);
    // The height of -12 above comes from 9 points: 9 × 96 / 72 = 12 pixels, negative because it
    // measures the characters and not the whole line.
    EXPECT_EQ(cellAt(form, 1, 2)->GetLogFont().FaceName(), QString("宋体"));
    // Empties all six cells, so that the next case is compared against a blank table and not
    // against the text of this one.
    for (int l = 0; l < 2; ++l)
      for (int i = 0; i < 3; ++i) cellAt(form, l, i)->SetCellText(QString());
  }
}

TEST_F(Designer, AlignmentFormatAndToolFontOfTheSelectedCells) {
  TReportDesignForm *form = designer();
  show(form);
  newTable(form, 1, 2);
  TReportCell *cell = select(form, 0, 0);
  // A horizontal button before any vertical one stores 3 for the vertical group.
  form->AlignRightButton->click();
  EXPECT_EQ(cell->HorzAlign, 2);
  EXPECT_EQ(cell->VertAlign, 3);
  EXPECT_TRUE(form->AlignRightButton->isChecked());
  // Each group keeps its own value: the vertical button replaces the 3 with 1 and leaves the
  // horizontal 2, and the left button below sets 0 without touching the vertical 1.
  form->AlignMiddleButton->click();
  EXPECT_EQ(cell->HorzAlign, 2);
  EXPECT_EQ(cell->VertAlign, 1);
  form->AlignLeftButton->click();
  EXPECT_FALSE(form->AlignRightButton->isChecked());
  EXPECT_EQ(cell->HorzAlign, 0);
  EXPECT_EQ(cell->VertAlign, 1);

  // The display format: listed items only.
  form->Saved = true;
  // Putting text into the box does not reach the cell; the format is applied by FormatSelect,
  // which takes the index of a listed item.
  form->FormatBox->setCurrentText("0.###");
  EXPECT_EQ(cell->CellDispFormt(), QString());
  form->FormatSelect(form->FormatBox->findText("0,.00"));
  EXPECT_EQ(cell->CellDispFormt(), QString("0,.00"));
  EXPECT_FALSE(form->Saved);

  // The tool font: face, size (9 when it is no positive number), bold, italic, underline.
  struct Case {
    QString size;
    bool bold, italic, underline;
    // Heights are the size × 96 / 72 with a minus sign: 12 points give -16 and 72 give -96. The
    // unusable sizes abc and -4 fall back to 9 points, hence -12.
    qint32 height;
  } cases[] = {{"12", true, false, false, -16},
               {"abc", false, true, true, -12},
               {"-4", false, false, true, -12},
               {"72", true, true, true, -96}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size.toStdString());
    form->SizeBox->setCurrentText(c.size);
    form->BoldButton->setChecked(c.bold);
    form->ItalicButton->setChecked(c.italic);
    // setChecked changes the button without a click, so it is first set to the opposite state; the
    // click then toggles it to the wanted one and applies the whole tool font with the settings
    // made above.
    form->UnderlineButton->setChecked(!c.underline);
    form->UnderlineButton->click();
    const LogFont &font = cell->GetLogFont();
    EXPECT_EQ(font.lfHeight, c.height);
    EXPECT_EQ(font.lfWeight, c.bold ? 700 : 400);
    EXPECT_EQ(font.lfItalic != 0, c.italic);
    EXPECT_EQ(font.lfUnderline != 0, c.underline);
    EXPECT_EQ(font.FaceName(), form->FontBox->currentText());
  }
  // The neighbouring cell was never selected and must still have the default font after all four
  // cases.
  EXPECT_EQ(cellAt(form, 0, 1)->GetLogFont().lfHeight, LogFont::defaultCellFont().lfHeight);
}

TEST_F(Designer, TheDialogsOfTheCellCommands) {
  TReportDesignForm *form = designer();
  show(form);
  newTable(form, 1, 3);
  TReportCell *cell = select(form, 0, 0);
  cell->SetLeftLine(false);
  cell->SetLeftLineWidth(3);
  // A width of 9 is more than the dialog offers. It shows 6 instead, and OK writes that 6 back to
  // the cell although the user never touched the box.
  cell->SetTopLineWidth(9);

  // The border dialog shows the cell's borders; OK sets them on the selection.
  form->Saved = true;
  responder().onDialog(onDesignerDialog<TBorderForm>([](TBorderForm &d) {
    EXPECT_FALSE(d.LeftLine->isChecked());
    EXPECT_EQ(d.LeftWidth->value(), 3);
    EXPECT_EQ(d.TopWidth->value(), 6);
    d.AddAllButton->click();
    d.RightWidth->setValue(4);
  }));
  form->ActionBorder->trigger();
  EXPECT_TRUE(cell->LeftLine());
  EXPECT_EQ(cell->RightLineWidth(), 4);
  EXPECT_EQ(cell->TopLineWidth(), 6);
  EXPECT_FALSE(form->Saved);
  // Cancelled, the dialog still counts as a change.
  form->Saved = true;
  responder().onDialog(onDesignerDialog<TBorderForm>({}, false));
  form->ActionBorder->trigger();
  EXPECT_FALSE(form->Saved);

  // The diagonal dialog confirmed empty removes every diagonal of the selection.
  form->ReportControl1->AddSelectedCell(cellAt(form, 0, 1));
  // Gives both selected cells diagonals first. The dialog does not show them: its box is clear
  // although the cells have lines, so OK without a tick writes 0 to each.
  form->ReportControl1->SetCellDiagonal(0x707);
  responder().onDialog(onDesignerDialog<TDiagonalForm>(
      [](TDiagonalForm &d) { EXPECT_FALSE(d.Left1->isChecked()); }));
  form->ActionDiagonal->trigger();
  EXPECT_EQ(cell->Diagonal, 0u);
  EXPECT_EQ(cellAt(form, 0, 1)->Diagonal, 0u);
  responder().onDialog(onDesignerDialog<TDiagonalForm>([](TDiagonalForm &d) {
    d.Left2->setChecked(true);
    d.Right3->setChecked(true);
  }));
  form->ActionDiagonal->trigger();
  // The two ticked boxes add up to one value, 0x400 + 0x002 = 0x402, which replaces what was there
  // on every selected cell.
  EXPECT_EQ(cellAt(form, 0, 1)->Diagonal, 0x402u);

  // The colour dialog confirmed without a choice: window text on white.
  cell->SetTextColor(0x0000FF);
  cell->SetBkColor(0x00FF00);
  responder().onDialog(onDesignerDialog<TColorForm>({}));
  form->ActionColor->trigger();
  // Colours are stored with red in the lowest byte, so the cell had red text, 0x0000FF, on green,
  // 0x00FF00. An untouched OK is still a choice and replaces both.
  EXPECT_EQ(cell->TextColor(), 0x000000u);
  EXPECT_EQ(cell->BkColor(), 0xFFFFFFu);

  // The split dialog.
  select(form, 0, 2);
  responder().onDialog(
      onDesignerDialog<TVSplitForm>([](TVSplitForm &d) { d.SplitCount->setValue(3); }));
  form->ActionVSplitCell->trigger();
  // One of the three cells became three: 3 - 1 + 3 = 5.
  EXPECT_EQ(form->ReportControl1->Lines()[0]->CellCount(), 5);

  // The font dialog starts from the last selected cell's face and size in points.
  cell = select(form, 0, 0);
  responder().onDialog([](QDialog &d) {
    auto *chooser = d.findChild<QFontDialog *>("FontChooser");
    // ASSERT_NE cannot be used here because the handler returns a value. The check is therefore
    // followed by a return of 0, which rejects the dialog and avoids using a null pointer.
    EXPECT_NE(chooser, nullptr);
    if (!chooser) return 0;
    // 宋体 at |-16| × 72 / 96 points, listed as the face it resolves to.
    EXPECT_EQ(chooser->currentFont().pointSize(), 12);
    EXPECT_EQ(chooser->currentFont().family(), QFontInfo(QFont("宋体")).family());
    QFont f = chooser->currentFont();
    f.setPointSize(20);
    // A style name left on the font could override the bold set on the next line, so it is cleared
    // first.
    f.setStyleName(QString());
    f.setBold(true);
    chooser->setCurrentFont(f);
    auto *colour = d.findChild<QComboBox *>("FontColor");
    colour->setCurrentIndex(colour->findText("红色"));
    return int(QDialog::Accepted);
  });
  form->ActionFont->trigger();
  // 20 points are 20 × 96 / 72 = 26.67 pixels, rounded to 27 and stored as a negative height.
  EXPECT_EQ(cell->GetLogFont().lfHeight, -27);
  EXPECT_EQ(cell->GetLogFont().lfWeight, 700);
  // The list showed the family that 宋体 resolves to on this machine, yet the cell must keep the
  // name 宋体, so that the template does not depend on the fonts installed here.
  EXPECT_EQ(cell->GetLogFont().FaceName(), QString("宋体"));
  EXPECT_EQ(cell->TextColor(), 0x0000FFu);
}

TEST_F(Designer, PicturesOfTheCurrentCell) {
  TReportDesignForm *form = designer();
  show(form);
  newTable(form, 1, 2);
  TReportCell *cell = select(form, 0, 0);
  // "清图片" on a cell without a picture leaves an empty picture.
  form->ActionClearPicture->trigger();
  EXPECT_FALSE(cell->HasBitmap);
  EXPECT_TRUE(cell->CellBitmap.isNull());
  // Nothing was removed, but the command counts as a change all the same; 新建表格 had left Saved at
  // its initial true.
  EXPECT_FALSE(form->Saved);

  // An icon is drawn at its own size.
  QImage icon(20, 12, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  icon.setPixelColor(3, 3, Qt::blue);
  const QString iconFile = tempPath() + "/mark.ico";
  // The icon is made by the test itself, so saving it is asserted: without support for writing ICO
  // there would be no file to load.
  ASSERT_TRUE(icon.save(iconFile, "ICO"));
  form->Saved = true;
  responder().onDialog(takeFile(iconFile));
  form->ActionLoadPicture->trigger();
  EXPECT_TRUE(cell->HasBitmap);
  EXPECT_EQ(cell->CellBitmap.size(), QSize(20, 12));
  EXPECT_FALSE(form->Saved);

  // A file no reader takes changes nothing and says nothing.
  const QString bad = tempPath() + "/bad.bmp";
  {
    QFile f(bad);
    f.open(QIODevice::WriteOnly);
    f.write("BM not really");
  }
  // A second, empty cell is used for the unreadable file. This way the test sees both that it
  // gains no picture and that the first cell keeps its own of 20 by 12.
  TReportCell *other = select(form, 0, 1);
  form->Saved = true;
  responder().onDialog(takeFile(bad));
  form->ActionLoadPicture->trigger();
  EXPECT_FALSE(other->HasBitmap);
  EXPECT_TRUE(form->Saved);
  EXPECT_EQ(cell->CellBitmap.size(), QSize(20, 12));
}

TEST_F(Designer, TheZoomButtonsStopAtTen) {
  TReportDesignForm *form = designer();
  show(form);
  // Sets the field directly for a round starting value. Each press then takes off 10, so the first
  // gives 20, and of the five that follow only one still has an effect.
  form->Zoom = 30;
  form->ActionZoomOut->trigger();
  EXPECT_EQ(form->Zoom, 20);
  for (int i = 0; i < 5; ++i) form->ActionZoomOut->trigger();
  EXPECT_EQ(form->Zoom, 10);
  EXPECT_EQ(form->ReportControl1->Scale(), 10);
  form->ActionZoomIn->trigger();
  EXPECT_EQ(form->Zoom, 20);
  // Fitting works out the zoom from the window and the page again and does not go on from the 20
  // set by the buttons. Zooming changes only the view, so Saved stays true to the end.
  form->ActionFit->trigger();
  EXPECT_GT(form->Zoom, 20);
  EXPECT_TRUE(form->Saved);
}

TEST_F(Designer, TheMenusAndKeys) {
  TReportDesignForm *form = designer();
  show(form);
  QStringList menus;
  for (QAction *a : form->MainMenu->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"文件(&F)", "表格(&T)"}));
  struct Key {
    QAction *action;
    QKeySequence keys;
  } keys[] = {{form->ActionOpen, QKeySequence("Ctrl+O")},
              {form->ActionSave, QKeySequence("F2")},
              {form->ActionSaveAs, QKeySequence("Ctrl+S")},
              {form->ActionExit, QKeySequence("Alt+F4")},
              {form->ActionNewTable, QKeySequence("Ctrl+N")}};
  for (const Key &k : keys)
    EXPECT_EQ(k.action->shortcut(), k.keys) << k.action->text().toStdString();
  // Ctrl+N opens the new-table dialog.
  responder().onDialog(onDesignerDialog<TfrmNewTable>({}, false));
  // The key goes to the window itself, not to the action, so the shortcut has to find its way to
  // 新建表格. verifyAllUsed then fails if the dialog did not open.
  QTest::keyClick(form, Qt::Key_N, Qt::ControlModifier);
  responder().verifyAllUsed();
  EXPECT_EQ(form->ActionCombineCell->iconText(), QString("合"));
  EXPECT_EQ(form->ActionVSplitCell->iconText(), QString("拆"));
  EXPECT_EQ(form->MasterInsertButton->toolTip(), QString("将数据字段增加到报表中"));
  EXPECT_EQ(form->DetailInsertButton->toolTip(), QString("将从表数据字段增加到报表中"));
}

}  // namespace
