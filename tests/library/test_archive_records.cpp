// The rules of the archive record tables, through real queries on the program's database: the
// automatic archive numbers and their uniqueness under each numbering mode with the scopes the
// master editor writes, the repeat questions, item numbers within their archive, loan numbers
// and the state of a loan, attachment ids and order numbers, the row identities of the update
// texts, and the batch move's statement.
#include <QDateTime>
#include <QDir>
#include <QFile>

#include "library/ArchiveRecords.h"
#include "library/MasterFields.h"
#include "platform/core/Clock.h"
#include "tests/library/support/QueryTest.h"

namespace {

namespace ar = qz::archiverecords;
namespace mf = qz::masterfields;
using qz::test::QueryTest;

// The user and the day are handed to the insert and edit data as text, so CREATE_DATE stays
// 2024-03-05 even where a test moves the clock to another year.
const QString kUser = QStringLiteral("张三");
const QString kToday = QStringLiteral("2024-03-05");

// Holds one archive list with the arrays that number, stamp and check its rows. archives() builds
// them for a numbering mode, and addArchive() then narrows them to a category before each append.
// The datasets belong to the fixture's window, so the pointers to them are good only until
// TearDown.
class ArchiveRecordsTest : public QueryTest {
 protected:
  // Categories 001 and 002 are top-level and 001002 lies under 001, which is enough to tell apart
  // a scope over everything, over a top-level branch and over one exact category. The clock is
  // fixed because the expected numbers and record ids contain the date and time.
  void SetUp() override {
    QueryTest::SetUp();
    addCategory("001", "文书", "G001", 1);
    addCategory("001002", "合同", "001", 1);
    addCategory("002", "会计", "G001", 2);
    moment = QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0));
    qz::clock::setFixed(moment);
    mf::StoreMasterFieldCaption("ARCHIVE_ID", "档案编号");
  }
  void TearDown() override {
    // The fixed time is process-wide and would otherwise reach the tests that run afterwards.
    qz::clock::reset();
    QueryTest::TearDown();
  }

  // A second later: time-stamp ids of rows appended one after the other differ.
  void tick() {
    moment = moment.addSecs(1);
    qz::clock::setFixed(moment);
  }

  // The archive list as the browser sets it up, with its arrays for a numbering mode.
  TQZQuery *archives(int mode, bool autoNumber) {
    // Kept for addArchive(), which must write the scope of the same mode that the checks are built
    // for.
    numberingMode = mode;
    categories = new TQuery(window.get());
    categories->DatabaseName = qz::db::MainDatabaseName;
    categories->SetSQLText(
        "SELECT ARCHIVE_TYPE_ID,ARCHIVE_TYPE_NAME,ORDER_ID FROM QZ_ARCHIVE_TYPE_TABLE");
    categories->Open();
    // Every call makes a new list; those of earlier calls stay alive under the window until
    // TearDown, and `list` points at the newest.
    list = makeQuery(ar::MasterTable);
    mf::declareArchiveListFields(list, categories);
    ar::setRecordUpdateTexts(*static_cast<TUpdateSQL *>(list->UpdateObject()), ar::MasterTable);
    insertData = ar::masterInsertData(kUser, kToday, autoNumber);
    editData = ar::editStamps(kUser, kToday);
    checkData = mf::BuildMasterCheckArray(mode);
    mf::NameArchiveNumberCheck(checkData, mode);
    list->SetInsertData(insertData);
    list->SetEditData(editData);
    list->SetCheckData(checkData);
    list->SetSQLText("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ");
    list->OpenQuery();
    return list;
  }

  // Adds an archive in a category as the editor does: the scope first, then the append; the
  // number is typed unless it is automatic. True when it was saved.
  bool addArchive(const QString &typeId, const QString &number = QString(),
                  const QString &text1 = QString()) {
    tick();
    EXPECT_TRUE(ar::applyArchiveNumberScope(checkData, insertData, numberingMode, typeId));
    list->AppendRecord();
    list->FieldByName("ARCHIVE_TYPE_ID")->SetAsString(typeId);
    list->FieldByName("ARCHIVE_NAME")->SetAsString("名称");
    if (!number.isEmpty()) list->FieldByName("ARCHIVE_ID")->SetAsString(number);
    if (!text1.isEmpty()) list->FieldByName("TEXT_FIELD1")->SetAsString(text1);
    // A refused post raises EAbort and leaves the row in insert state. The exception is swallowed
    // here, LastPostOk carries the outcome, and the unsaved row is cancelled so that the next
    // append starts from a clean dataset.
    try {
      list->PostRecord();
    } catch (const EAbort &) {
    }
    const bool saved = list->LastPostOk;
    if (!saved) list->CancelRecord();
    return saved;
  }
  QString lastNumber() {
    return scalar(
               "SELECT ARCHIVE_ID FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY CREATE_DATE, "
               "ARCHIVE_RECORD_ID DESC")
        .toString();
  }
  // Record ids are a letter and a time stamp, and addArchive() ticks before each append, so
  // ordering by id gives the archives in the order they were added.
  QStringList numbers() {
    return column("SELECT ARCHIVE_ID FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_RECORD_ID");
  }

  // Must move together with the fixed clock, since tick() counts on from this value and not from
  // the clock.
  QDateTime moment;
  int numberingMode = 0;
  TQuery *categories = nullptr;
  TQZQuery *list = nullptr;
  // The arrays are handed to the list once, in archives(), and changed in place afterwards. The
  // tests rely on the list seeing those changes, so the arrays have to be members that live as
  // long as it does.
  TInsertDataArray insertData;
  TEditDataArray editData;
  TCheckDataArray checkData;
};

// Adds the same four archives under each mode and compares their numbers, which are the year and a
// six-digit serial.
TEST_F(ArchiveRecordsTest, AutomaticArchiveNumbersCountWithinTheModesScopeAndYear) {
  struct Row {
    int mode;
    QStringList expected;  // for archives in 001, 002, 001002, 001
  };
  // The third archive, in 001002, shows the difference. Mode 1 counts it with 001 by the first
  // three digits and gives it 2; mode 2 counts it alone and gives it 1, so the last archive in 001
  // gets 2 instead of 3. Modes 0 and 3 run one serial over all categories.
  const Row table[] = {
      {0, {"2024000001", "2024000002", "2024000003", "2024000004"}},
      {1, {"2024000001", "2024000001", "2024000002", "2024000003"}},
      {2, {"2024000001", "2024000001", "2024000001", "2024000002"}},
      {3, {"2024000001", "2024000002", "2024000003", "2024000004"}},
  };
  for (const Row &r : table) {
    SCOPED_TRACE(r.mode);
    db().Execute("DELETE FROM QZ_ARCHIVE_MASTER_TABLE");
    archives(r.mode, true);
    for (const char *type : {"001", "002", "001002", "001"}) EXPECT_TRUE(addArchive(type));
    EXPECT_EQ(numbers(), r.expected);
    responder().verifyAllUsed();
  }
  // The first archive of a new year starts the serial again.
  qz::clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(8, 0, 0)));
  // Keeps tick() in step with the new time: one second after 08:00:00 gives the record id
  // A250102080001 expected below.
  moment = qz::clock::now();
  // The session's period moves to the new year as well as the clock. The list is still the one of
  // mode 3, with four archives of 2024 in the table, and yet the serial goes back to 000001.
  list->Period = "202501";
  EXPECT_TRUE(addArchive("001"));
  EXPECT_EQ(numbers().last(), QString("2025000001"));
  EXPECT_EQ(column("SELECT ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY "
                   "ARCHIVE_RECORD_ID")
                .last(),
            QString("A250102080001"));
  EXPECT_EQ(scalar("SELECT CREATE_NAME || '/' || CREATE_DATE FROM QZ_ARCHIVE_MASTER_TABLE WHERE "
                   "ARCHIVE_ID = '2025000001'")
                .toString(),
            QString("张三/2024-03-05"));
}

// X1 is first saved in 001 and then tried in three categories, each further away or nearer to it;
// what gets saved shows how far the mode's check reaches.
TEST_F(ArchiveRecordsTest, TypedArchiveNumbersAreUniqueWithinTheModesScope) {
  struct Row {
    int mode;
    bool otherTopLevel, sameTopLevel, sameCategory;  // "X1" saved again in 002, 001002, 001
  };
  // True means saved. In mode 1 only 002 accepts X1, because 001002 shares the first three digits
  // with 001. Mode 2 refuses it only in the same category, mode 0 refuses it everywhere, and mode
  // 3 accepts it even there.
  const Row table[] = {{0, false, false, false},
                       {1, true, false, false},
                       {2, true, true, false},
                       {3, true, true, true}};
  for (const Row &r : table) {
    SCOPED_TRACE(r.mode);
    db().Execute("DELETE FROM QZ_ARCHIVE_MASTER_TABLE");
    archives(r.mode, false);
    EXPECT_TRUE(addArchive("001", "X1"));
    for (const auto &[type, saved] :
         {std::pair{"002", r.otherTopLevel}, {"001002", r.sameTopLevel}, {"001", r.sameCategory}}) {
      SCOPED_TRACE(type);
      // The answer is scripted only where a refusal is due; verifyAllUsed() then fails if the row
      // was turned down without the message.
      if (!saved) responder().answer("档案编号重复", qz::mrOk);
      EXPECT_EQ(addArchive(type, "X1"), saved);
      responder().verifyAllUsed();
    }
  }
}

TEST_F(ArchiveRecordsTest, ARepeatedValueOfACheckedSlotIsAskedAboutWithinTheScope) {
  // The definition has to be stored before archives() builds the checks. With FIELD_ITERATION at 1
  // the slot gets a check of its own, which brings the array to the three entries asserted below.
  db().Execute(
      "INSERT INTO SYS_ARCHIVE_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
      "FIELD_ORDER, FIELD_ITERATION) VALUES ('TEXT_FIELD1', '保密等级', 'String', 6, 1)");
  archives(2, true);
  ASSERT_EQ(checkData.size(), 3);
  EXPECT_TRUE(addArchive("001", QString(), "秘密"));
  // The question comes with " ?"; No keeps the row being added, Yes saves it.
  responder().answer("保密等级重复,是否保存 ?", qz::mrNo);
  // The row is added by hand because addArchive() would cancel it after the refusal, and here it
  // must survive to be posted a second time.
  tick();
  ar::applyArchiveNumberScope(checkData, insertData, 2, "001");
  list->AppendRecord();
  list->FieldByName("ARCHIVE_TYPE_ID")->SetAsString("001");
  list->FieldByName("TEXT_FIELD1")->SetAsString("秘密");
  EXPECT_THROW(list->PostRecord(), EAbort);
  EXPECT_EQ(list->State(), TDataSetState::dsInsert);
  responder().answer("保密等级重复,是否保存 ?", qz::mrYes);
  // The same row is posted again and asked about again; this time Yes lets it through.
  list->PostRecord();
  EXPECT_TRUE(list->LastPostOk);
  responder().verifyAllUsed();
  // Another category is another scope; empty values repeat nothing worth asking.
  EXPECT_TRUE(addArchive("002", QString(), "秘密"));
  EXPECT_TRUE(addArchive("001"));
  EXPECT_TRUE(addArchive("001"));
  // Only the two posts above asked anything, so the three archives added since were saved in
  // silence. The value itself is stored three times: by the first archive, by the row answered
  // with Yes, and by the one in 002.
  EXPECT_TRUE(responder().messages().size() == 2);
  EXPECT_EQ(count(ar::MasterTable, "TEXT_FIELD1 = '秘密'"), 3);
}

// One pair of arrays goes through all rows of the table, so each row starts from what the row
// before left in it, and the order of the rows matters.
TEST_F(ArchiveRecordsTest, TheScopeOfEachModeAsTheEditorWritesIt) {
  mf::DefinitionRow first, second;
  first.FieldName = "TEXT_FIELD1";
  second.FieldName = "TEXT_FIELD2";
  TCheckDataArray checks = mf::BuildMasterCheckArray(0, {first, second});
  TInsertDataArray inserts = ar::masterInsertData(kUser, kToday, true);
  struct Row {
    int mode;
    const char *type;
    bool ok;
    const char *check, *insert;
  };
  // Mode 1 cuts 001002 to 001. A check's condition begins with AND because it is added to another
  // one, while the insert's condition stands alone. The quote in 0'1 is doubled, and the last two
  // rows expect that text unchanged since nothing is written over it.
  const Row table[] = {
      {0, "001002", true, "", ""},
      {1, "001002", true, " AND  SUBSTRING(ARCHIVE_TYPE_ID FROM 1 FOR 3) = '001'",
       " SUBSTRING(ARCHIVE_TYPE_ID FROM 1 FOR 3) = '001'"},
      {2, "001002", true, " AND ARCHIVE_TYPE_ID = '001002'", " ARCHIVE_TYPE_ID = '001002'"},
      {2, "0'1", true, " AND ARCHIVE_TYPE_ID = '0''1'", " ARCHIVE_TYPE_ID = '0''1'"},
      // Mode 2 refuses an empty category and writes nothing; mode 3 writes nothing.
      {2, "", false, " AND ARCHIVE_TYPE_ID = '0''1'", " ARCHIVE_TYPE_ID = '0''1'"},
      {3, "002", true, " AND ARCHIVE_TYPE_ID = '0''1'", " ARCHIVE_TYPE_ID = '0''1'"},
  };
  for (const Row &r : table) {
    SCOPED_TRACE(QString("%1 %2").arg(r.mode).arg(r.type).toStdString());
    EXPECT_EQ(ar::applyArchiveNumberScope(checks, inserts, r.mode, r.type), r.ok);
    EXPECT_EQ(checks[0].Condition, QString(r.check));
    EXPECT_EQ(checks[1].Condition, QString(r.check));
    EXPECT_EQ(checks[2].Condition, QString(r.check));
    // This check stays without a scope under every mode.
    EXPECT_TRUE(checks[3].Condition.isEmpty());
    EXPECT_EQ(inserts[3].Condition, QString(r.insert));
  }
  // Text that is no number and numbers outside 0 to 3 fall back to mode 0; a leading blank, as in
  // " 2" below, does no harm.
  for (const char *setting : {"", "0", "x", "4", "-1"})
    EXPECT_EQ(ar::numberingModeOf(setting), 0) << setting;
  EXPECT_EQ(ar::numberingModeOf("3"), 3);
  EXPECT_EQ(ar::numberingModeOf(" 2"), 2);
}

// Drives the detail table through a local helper that rebuilds the insert and check data for the
// owning archive before each append.
TEST_F(ArchiveRecordsTest, ItemsAreNumberedWithinTheirArchive) {
  TQZQuery *items = makeQuery(ar::DetailTable);
  ar::setRecordUpdateTexts(*static_cast<TUpdateSQL *>(items->UpdateObject()), ar::DetailTable);
  EXPECT_EQ(items->UpdateObject()->ModifySQL.last(),
            QString("  ARCHIVE_RECORD_ID = :OLD_ARCHIVE_RECORD_ID and DETAIL_RECORD_ID = "
                    ":OLD_DETAIL_RECORD_ID"));
  items->SetSQLText("SELECT * FROM QZ_ARCHIVE_DETAIL_TABLE");
  items->OpenQuery();
  TInsertDataArray inserts;
  TCheckDataArray checks;
  // Without a number the item is numbered automatically, with one it counts as typed. The arrays
  // are declared outside the helper, so they are still there when the dataset is used after it
  // returns. LastPostOk is read after the cancel and still tells how the post went.
  auto addItem = [&](const QString &archive, const QString &number = QString()) {
    tick();
    inserts = ar::detailInsertData(kUser, kToday, number.isEmpty(), archive);
    checks = ar::detailCheckData(archive);
    items->SetInsertData(inserts);
    items->SetCheckData(checks);
    items->AppendRecord();
    items->FieldByName("ARCHIVE_RECORD_ID")->SetAsString(archive);
    if (!number.isEmpty()) items->FieldByName("DETAIL_ARCHIVE_ID")->SetAsString(number);
    try {
      items->PostRecord();
    } catch (const EAbort &) {
      items->CancelRecord();
    }
    return items->LastPostOk;
  };
  EXPECT_TRUE(addItem("A1"));
  EXPECT_TRUE(addItem("A1"));
  EXPECT_TRUE(addItem("A2"));
  // The second item of A1 gets 0002 while the first of A2 starts again at 0001; the ids begin with
  // C and sort in the order of adding.
  EXPECT_EQ(column("SELECT ARCHIVE_RECORD_ID || '/' || DETAIL_ARCHIVE_ID || '/' || "
                   "SUBSTR(DETAIL_RECORD_ID, 1, 1) FROM QZ_ARCHIVE_DETAIL_TABLE ORDER BY "
                   "DETAIL_RECORD_ID"),
            QStringList({"A1/0001/C", "A1/0002/C", "A2/0001/C"}));
  // A typed number may repeat in another archive, not in its own.
  EXPECT_TRUE(addItem("A2", "0002"));
  responder().answer("资料编号重复", qz::mrOk);
  EXPECT_FALSE(addItem("A1", "0002"));
  responder().verifyAllUsed();

  // The import counts over all items.
  const TInsertDataArray import = ar::detailImportInsertData(kUser, kToday);
  EXPECT_EQ(import.last().FieldName, QString("DETAIL_ARCHIVE_ID"));
  EXPECT_TRUE(import.last().Condition.isEmpty());
  // The archive's id goes into the condition as a quoted literal, so A'1 becomes 'A''1'.
  EXPECT_EQ(ar::detailInsertData(kUser, kToday, true, "A'1").last().Condition,
            QString("ARCHIVE_RECORD_ID = 'A''1'"));

  // An item is found again by its archive and its own id.
  TEditDataArray stamps = ar::editStamps(kUser, kToday);
  // The edit stamps are set before EditRecord so that the post writes EDIT_NAME. After reopening,
  // the last row is the item typed as 0002 in A2, because the refused one was cancelled and never
  // stored.
  items->SetEditData(stamps);
  items->Close();
  items->OpenQuery();
  items->Last();
  items->EditRecord();
  items->FieldByName("DETAIL_ARCHIVE_NAME")->SetAsString("改");
  items->PostRecord();
  EXPECT_EQ(scalar("SELECT EDIT_NAME || DETAIL_ARCHIVE_NAME FROM QZ_ARCHIVE_DETAIL_TABLE WHERE "
                   "ARCHIVE_RECORD_ID = 'A2' AND DETAIL_ARCHIVE_ID = '0002'")
                .toString(),
            QString("张三改"));
}

// Loan numbers are the year and an eight-digit serial, counted over all loans, returned ones
// included.
TEST_F(ArchiveRecordsTest, LoansAreNumberedByYearAndOutWhileTheirReturnDateIsEmpty) {
  TQZQuery *loans = makeQuery(ar::LendTable);
  ar::setRecordUpdateTexts(*static_cast<TUpdateSQL *>(loans->UpdateObject()), ar::LendTable);
  loans->SetSQLText("SELECT * FROM QZ_ARCHIVE_LEND_TABLE");
  TInsertDataArray inserts = ar::lendInsertData(kUser, kToday, true);
  TCheckDataArray checks = ar::lendCheckData();
  TEditDataArray stamps = ar::editStamps(kUser, kToday);
  loans->SetInsertData(inserts);
  loans->SetCheckData(checks);
  loans->SetEditData(stamps);
  loans->OpenQuery();
  // The second loan is already returned, so two of the three are still out. Its number stays used:
  // the third loan gets 202400000003.
  for (const char *returned : {"", "2024-03-04", ""}) {
    tick();
    loans->AppendRecord();
    loans->FieldByName("ARCHIVE_RECORD_ID")->SetAsString("A1");
    loans->FieldByName("RETURN_DATE")->SetAsString(returned);
    loans->PostRecord();
    ASSERT_TRUE(loans->LastPostOk);
  }
  EXPECT_EQ(
      column("SELECT LEND_ID || '/' || LEND_DATE FROM QZ_ARCHIVE_LEND_TABLE ORDER BY LEND_ID"),
      QStringList(
          {"202400000001/2024-03-05", "202400000002/2024-03-05", "202400000003/2024-03-05"}));
  EXPECT_EQ(
      GetSqlValue(qz::db::MainDatabaseName, "SELECT COUNT(*) FROM QZ_ARCHIVE_LEND_TABLE WHERE " +
                                                ar::OutstandingLoanCondition),
      QString("2"));

  // A typed loan number is unique over all loans.
  inserts = ar::lendInsertData(kUser, kToday, false);
  // The insert data was replaced in place, without a new SetInsertData; from here on the number is
  // typed. The loan is for A9, but the number belongs to a loan of A1, which shows that the check
  // does not look at the archive.
  loans->AppendRecord();
  loans->FieldByName("LEND_ID")->SetAsString("202400000002");
  loans->FieldByName("ARCHIVE_RECORD_ID")->SetAsString("A9");
  responder().answer("借阅编号重复", qz::mrOk);
  EXPECT_THROW(loans->PostRecord(), EAbort);
  responder().verifyAllUsed();
  loans->CancelRecord();
  // Updates find a loan by its number and its archive.
  EXPECT_EQ(loans->UpdateObject()->DeleteSQL.last(),
            QString("  LEND_ID = :OLD_LEND_ID and ARCHIVE_RECORD_ID = :OLD_ARCHIVE_RECORD_ID"));
}

// Runs the same steps on the four attachment tables, taking the column names and the id's letter
// from each table's description.
TEST_F(ArchiveRecordsTest, AttachmentsGetTheirPrefixAndAnOrderWithinTheirOwner) {
  for (const QString &table :
       {ar::MasterFileTable, ar::MasterPictureTable, ar::DetailFileTable, ar::DetailPictureTable}) {
    SCOPED_TRACE(table.toStdString());
    const ar::AttachmentTable *kind = ar::attachmentTable(table);
    ASSERT_NE(kind, nullptr);
    TQZQuery *q = makeQuery(table);
    ar::setRecordUpdateTexts(*static_cast<TUpdateSQL *>(q->UpdateObject()), table);
    q->SetSQLText("SELECT * FROM " + table);
    TInsertDataArray inserts;
    TCheckDataArray checks = ar::attachmentCheckData(*kind);
    q->SetCheckData(checks);
    q->OpenQuery();
    for (const char *owner : {"O1", "O1", "O2"}) {
      tick();
      // The order number counts within one owner, so the insert data is built anew for each row.
      inserts = ar::attachmentInsertData(*kind, kUser, kToday, owner);
      q->SetInsertData(inserts);
      q->AppendRecord();
      q->FieldByName(kind->OwnerColumn)->SetAsString(owner);
      q->PostRecord();
      ASSERT_TRUE(q->LastPostOk);
    }
    // Each row is put together as owner, order number, and the id's length with its first letter.
    // O1/2/13A is the second attachment of O1, with an id of 13 characters: A and twelve digits of
    // date and time.
    EXPECT_EQ(column("SELECT " + kind->OwnerColumn + " || '/' || " + kind->OrderColumn +
                     " || '/' || LENGTH(" + kind->IdColumn + ") || SUBSTR(" + kind->IdColumn +
                     ", 1, 1) FROM " + table + " ORDER BY " + kind->IdColumn),
              QStringList({"O1/1/13" + kind->IdPrefix, "O1/2/13" + kind->IdPrefix,
                           "O2/1/13" + kind->IdPrefix}));
    QStringList where;
    // The where line must name exactly the identity columns, each compared with its old value, so
    // that an update still finds a row whose key was edited.
    for (const QString &column : ar::rowIdentity(table)) where << column + " = :OLD_" + column;
    EXPECT_EQ(q->UpdateObject()->ModifySQL.last(), "  " + where.join(" and "));
  }
  EXPECT_EQ(QStringList({ar::attachmentTable(ar::MasterFileTable)->IdPrefix,
                         ar::attachmentTable(ar::MasterPictureTable)->IdPrefix,
                         ar::attachmentTable(ar::DetailFileTable)->IdPrefix,
                         ar::attachmentTable(ar::DetailPictureTable)->IdPrefix}),
            QStringList({"A", "B", "C", "D"}));
  // The archive table itself is not an attachment table and yields null, so callers have to test
  // the pointer before they use it.
  EXPECT_EQ(ar::attachmentTable(ar::MasterTable), nullptr);
  EXPECT_EQ(ar::rowIdentity(ar::DetailFileTable), QStringList({"FILE_RECORD_ID"}));
  EXPECT_EQ(ar::rowIdentity(ar::MasterPictureTable),
            QStringList({"ARCHIVE_RECORD_ID", "PICTURE_RECORD_ID"}));
}

TEST_F(ArchiveRecordsTest, AnAttachmentIdIsFreeOnlyWhileNoRowOfAnyOwnerAndNoStoredFileHasIt) {
  // The data folder is a global that other tests share; it is pointed at the test's own folder and
  // put back at the end.
  const QString savedRoot = DataRootDir;
  DataRootDir = tempPath() + "/install";
  ASSERT_TRUE(QDir().mkpath(DataRootDir + "/DataFile"));
  const ar::AttachmentTable &pictures = *ar::attachmentTable(ar::MasterPictureTable);
  // Another archive's picture, and a file left in the store by no row.
  db().Execute(
      "INSERT INTO QZ_MARCHIVE_MASTER_PICTURE_TABLE (ARCHIVE_RECORD_ID, PICTURE_RECORD_ID, "
      "PICTURE_TITLE_NAME, PICTURE_ORDER) VALUES ('O2', 'B2403050900000', 'a.jpg', 1), ('O2', "
      "'B240305090000100', 'b.jpg', 2)");
  // Stored files bear the bare id as their name, without an extension. This one has no row, so
  // only a look into the folder can find it.
  QFile left(DataRootDir + "/DataFile/B2403050900001");
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.close();
  // The letter and twelve digits make 13 characters. A wanted id that is taken is replaced by this
  // base and a number from 100 on: 100 belongs to a row, so 101 is the first free one, and it
  // fills the 16 characters exactly.
  const QString stamp = "B240305090000";
  const struct {
    QString wanted;
    QString free;
  } cases[] = {{stamp + "2", stamp + "2"},
               {stamp + "0", stamp + "101"},  // a row of another owner has it; 100 is taken too
               {stamp + "1", stamp + "101"},  // a stored file has it
               {"", stamp + "101"}};
  for (const auto &c : cases) {
    EXPECT_EQ(ar::freeAttachmentId(pictures, c.wanted, stamp), c.free) << c.wanted.toStdString();
    // An empty id counts as taken, which is why the last case also ends at 101.
    EXPECT_EQ(ar::attachmentIdTaken(pictures, c.wanted), c.free != c.wanted);
  }
  // Beyond the id's 16 characters there is no free one.
  const QString longBase = stamp + "99";
  // The base has 15 characters here, so a three-digit number would make 18; the answer is an empty
  // string, which callers must not store as an id.
  EXPECT_EQ(ar::freeAttachmentId(pictures, stamp + "0", longBase), QString());
  EXPECT_TRUE(ar::attachmentRowExists(pictures, stamp + "0"));
  // Only rows are looked at here: the id that just the stored file has is taken, but no row exists
  // for it.
  EXPECT_FALSE(ar::attachmentRowExists(pictures, stamp + "1"));
  DataRootDir = savedRoot;
}

// Checks the generated statements line by line, as the dataset later receives them.
TEST_F(ArchiveRecordsTest, UpdateTextsWriteEveryColumnAndFindTheRowByItsIdentity) {
  TUpdateSQL update;
  ASSERT_TRUE(ar::setRecordUpdateTexts(update, ar::MasterTable));
  EXPECT_EQ(update.InsertSQL.value(0), QString("insert into QZ_ARCHIVE_MASTER_TABLE"));
  EXPECT_EQ(update.InsertSQL.value(1).count(','), 30);
  EXPECT_EQ(update.ModifySQL.size(), 2 + 31 + 2);
  EXPECT_EQ(update.ModifySQL.value(2), QString("  ARCHIVE_RECORD_ID = :ARCHIVE_RECORD_ID,"));
  EXPECT_EQ(update.ModifySQL.value(32), QString("  CREATE_DATE = :CREATE_DATE"));
  EXPECT_EQ(update.ModifySQL.last(), QString("  ARCHIVE_RECORD_ID = :OLD_ARCHIVE_RECORD_ID"));
  EXPECT_EQ(update.DeleteSQL, QStringList({"delete from QZ_ARCHIVE_MASTER_TABLE", "where",
                                           "  ARCHIVE_RECORD_ID = :OLD_ARCHIVE_RECORD_ID"}));
  // The category's name is looked up, never written.
  EXPECT_FALSE(update.ModifySQL.join(" ").contains("ARCHIVE_TYPE_NAME"));
  TUpdateSQL other;
  // A table that is not one of the record tables is refused, and the update object is left as it
  // was.
  EXPECT_FALSE(ar::setRecordUpdateTexts(other, "SYS_USER_TABLE"));
  EXPECT_TRUE(other.ModifySQL.isEmpty());
}

TEST_F(ArchiveRecordsTest, TheBatchMovesUpdateStoresItsDateAsADate) {
  db().Execute(
      "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID) VALUES ('A1', "
      "'001')");
  const QString sql = ar::archiveMoveSql("A1", "002", "O'Brien", "2024-03-05");
  // The day is given as 2024-03-05 but written month first, as 03/05/2024; read back below, the
  // column again holds 2024-03-05.
  EXPECT_EQ(sql, QString("UPDATE QZ_ARCHIVE_MASTER_TABLE SET ARCHIVE_TYPE_ID = '002',EDIT_NAME = "
                         "'O''Brien',EDIT_DATE = '03/05/2024' WHERE ARCHIVE_RECORD_ID = 'A1'"));
  ASSERT_TRUE(ExecSql(qz::db::MainDatabaseName, sql));
  EXPECT_EQ(rows("SELECT ARCHIVE_TYPE_ID, EDIT_NAME, EDIT_DATE FROM QZ_ARCHIVE_MASTER_TABLE"),
            (QList<QVariantList>{{"002", "O'Brien", "2024-03-05"}}));
  // A record id that carries a quote stays a value.
  EXPECT_TRUE(ExecSql(qz::db::MainDatabaseName,
                      ar::archiveMoveSql("A1' OR '1'='1", "003", "x", "2024-03-06")));
  // The statement ran without an error but matched no record, because the whole text was compared
  // as one id. Had its quote ended the literal, the condition would have held for every row and
  // the category would now be 003.
  EXPECT_EQ(scalar("SELECT ARCHIVE_TYPE_ID FROM QZ_ARCHIVE_MASTER_TABLE").toString(),
            QString("002"));
}

}  // namespace
