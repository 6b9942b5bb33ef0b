// The .XLS writer: the bytes of a small export derived by hand from the record layouts, the
// cells a spreadsheet reader finds in them, every kind of field, header and footer lines, the
// messages, the dataset's position, and the user's file kept whenever an export fails.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/Gbk.h"
#include "reports/DatasetToExcel.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/reports/support/Workbooks.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::biffRecord;
using qz::test::BiffRecord;
using qz::test::CellMap;
using qz::test::le16;
using qz::test::le32;
using qz::test::leDouble;
using qz::test::MemoryDataSet;
using qz::test::ReadCell;
using Column = MemoryDataSet::ColumnInfo;

// The records as written by hand: every cell starts with row, column and format index.
QByteArray bof() { return biffRecord(0x0809, QByteArray::fromHex("0000100000000000")); }
QByteArray codePage() { return biffRecord(0x0042, le16(936)); }
QByteArray eof() { return biffRecord(0x000A, {}); }
// The length in the record counts GBK bytes, not characters: "序号" has two characters and the
// length 4, which makes 8 + 4 = 12 bytes of data.
QByteArray label(int row, int column, const QString &text) {
  const QByteArray bytes = qz::gbk::encode(text);
  return biffRecord(0x0204,
                    le16(row) + le16(column) + le16(0) + le16(quint16(bytes.size())) + bytes);
}
QByteArray number(int row, int column, double value) {
  return biffRecord(0x0203, le16(row) + le16(column) + le16(0) + leDouble(value));
}
// Takes the field as it is stored, so the caller does the encoding: an integer v goes in as v * 4
// + 2, because the two low bits are flags and 2 marks an integer. Row number 1 is stored as 6.
QByteArray rk(int row, int column, quint32 value) {
  return biffRecord(0x027E, le16(row) + le16(column) + le16(0) + le32(value));
}

// Comparing two cells looks at every member, so this helper and the two below set the kind and its
// one value and leave the rest at the defaults, as they are in a cell read back.
ReadCell text(const QString &t) {
  ReadCell c;
  c.kind = ReadCell::Text;
  c.text = t;
  return c;
}
ReadCell integer(qint64 v) {
  ReadCell c;
  c.kind = ReadCell::Integer;
  c.integer = v;
  return c;
}
ReadCell real(double v) {
  ReadCell c;
  c.kind = ReadCell::Double;
  c.number = v;
  return c;
}

// A cell of a parsed stream: "LABEL 序号", "RK 22", "NUMBER 12.5", "BLANK 23".
struct CellRecord {
  int row, column;
  QString what;
};
// Turns the records into short texts, so that expectations can stand in a table. A type not listed
// here becomes "?" with its hexadecimal number instead of being dropped, so an unexpected record
// still shows up in the count of cells.
QList<CellRecord> cellsOf(const QList<BiffRecord> &records) {
  QList<CellRecord> cells;
  for (const BiffRecord &r : records) {
    // The code page record has only two bytes and falls out by its size. The BOF has eight, enough
    // to pass for a cell, so it has to be named.
    if (r.type == 0x0809 || r.type == 0x000A || r.data.size() < 6) continue;
    const int row = qFromLittleEndian<quint16>(r.data.constData());
    const int column = qFromLittleEndian<quint16>(r.data.constData() + 2);
    const int format = qFromLittleEndian<quint16>(r.data.constData() + 4);
    QString what;
    switch (r.type) {
      case 0x0204: {
        const int n = qFromLittleEndian<quint16>(r.data.constData() + 6);
        what = "LABEL " + qz::gbk::decode(r.data.mid(8, n));
        break;
      }
      case 0x027E:
        // Read as a signed number and left encoded: -3 is stored as -3 * 4 + 2 and appears as "RK
        // -10".
        what = "RK " + QString::number(qFromLittleEndian<qint32>(r.data.constData() + 6));
        break;
      case 0x0203: {
        double v = 0;
        const quint64 bits = qFromLittleEndian<quint64>(r.data.constData() + 6);
        std::memcpy(&v, &bits, 8);
        // Seventeen significant digits tell any two doubles apart, so a value that lost precision
        // on the way cannot look equal. The price is that 1234.56 appears as 1234.5599999999999.
        what = "NUMBER " + QString::number(v, 'g', 17);
        break;
      }
      case 0x0201:
        // A blank has no value, so its format index is the one thing left to compare.
        what = "BLANK " + QString::number(format);
        break;
      default:
        what = "?" + QString::number(r.type, 16);
    }
    cells << CellRecord{row, column, what};
  }
  return cells;
}
// Joins every record found for the cell: one written twice gives two texts with " & " between them
// and fails the comparison. A cell without a record gives an empty text, which is how the tables
// below say that nothing was written there.
QString at(const QList<CellRecord> &cells, int row, int column) {
  QStringList found;
  for (const CellRecord &c : cells)
    if (c.row == row && c.column == column) found << c.what;
  return found.join(" & ");
}

class DatasetToExcelTest : public qz::test::SessionTest {
 protected:
  QString file(const QString &name = "export.xls") { return QDir(tempPath()).filePath(name); }
  QByteArray bytes(const QString &path) { return qz::test::readFileBytes(path); }
  // Also checks the frame of the stream: whole records, BOF first, EOF last. The checks are EXPECT
  // because ASSERT cannot be used in a function that returns a value, and so an empty list has to
  // be kept away from first() and last().
  QList<CellRecord> cellsIn(const QString &path) {
    bool ok = false;
    const QList<BiffRecord> records = qz::test::parseBiff(bytes(path), &ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(records.isEmpty());
    if (!records.isEmpty()) {
      EXPECT_EQ(records.first().type, 0x0809);
      EXPECT_EQ(records.last().type, 0x000A);
    }
    return cellsOf(records);
  }
  // The export is a bare worksheet stream, so it goes into a second file, readback.xls, which each
  // call overwrites. Suitable for small exports only: the wrapper has room for 64512 bytes,
  // globals included.
  CellMap readBack(const QString &path) {
    CellMap cells;
    int error = 0;
    EXPECT_TRUE(
        qz::test::readSheetStreamWithFreexl(bytes(path), file("readback.xls"), &cells, &error))
        << "freexl error " << error;
    return cells;
  }
  // For exports that must succeed. The answer is registered first because the message appears
  // while SaveToFile runs; the check afterwards fails if the message never came.
  void expectSaved(TDatasetToExcel &writer, const QString &path, const TExcelFieldArray &columns,
                   const TExcelFieldArray &headers = {}, const TExcelFieldArray &footers = {}) {
    responder().answer(QStringLiteral("数据成功导出到：") + path, 1);
    writer.SaveToFile(path, columns, headers, footers);
    responder().verifyAllUsed();
  }
};

TEST_F(DatasetToExcelTest, TwoRecordsWithRowNumbersAreTheRecordsOfTheFormat) {
  MemoryDataSet data;
  data.columns = {Column{"NAME", TFieldType::ftString, 20, {}, {}},
                  Column{"AMOUNT", TFieldType::ftFloat, 0, {}, {}}};
  data.table = {{QString("甲方档案"), 12.5}, {QString("B-2"), -0.25}};
  data.Open();
  TDatasetToExcel writer;
  writer.Dataset = &data;
  // Puts a column of row numbers in front, which moves the fields one column to the right: NAME is
  // in column 1 and AMOUNT in column 2.
  writer.ID = true;
  const QString path = file();
  expectSaved(writer, path, {{"NAME", "", "名称"}, {"AMOUNT", "", "金额"}});

  const QByteArray expected = bof() + codePage() + label(0, 0, "序号") + label(0, 1, "名称") +
                              label(0, 2, "金额") + rk(1, 0, 1 * 4 + 2) + label(1, 1, "甲方档案") +
                              number(1, 2, 12.5) + rk(2, 0, 2 * 4 + 2) + label(2, 1, "B-2") +
                              number(2, 2, -0.25) + eof();
  // Compared as spaced hex, so that a failure shows the differing bytes in readable form.
  EXPECT_EQ(bytes(path).toHex(' '), expected.toHex(' '));
  // The BOF, the code page (936, right after the BOF) and a label spelt out.
  EXPECT_EQ(bytes(path).left(12).toHex(' '), QByteArray("09 08 08 00 00 00 10 00 00 00 00 00"));
  // The BOF takes 4 + 8 = 12 bytes and the code page record 4 + 2 = 6, so the first label starts
  // at 18. 936 is 0x03A8, stored low byte first.
  EXPECT_EQ(bytes(path).mid(12, 6).toHex(' '), QByteArray("42 00 02 00 a8 03"));
  EXPECT_EQ(bytes(path).mid(18, 16).toHex(' '),
            QByteArray("04 02 0c 00 00 00 00 00 00 00 04 00 d0 f2 ba c5"));

  const CellMap cells = readBack(path);
  // Three rows, the title and two records, of three columns each.
  EXPECT_EQ(cells.size(), 9);
  EXPECT_EQ(cells.value({0, 0}), text("序号"));
  EXPECT_EQ(cells.value({0, 2}), text("金额"));
  EXPECT_EQ(cells.value({1, 0}), integer(1));
  EXPECT_EQ(cells.value({1, 1}), text("甲方档案"));
  EXPECT_EQ(cells.value({1, 2}), real(12.5));
  EXPECT_EQ(cells.value({2, 0}), integer(2));
  EXPECT_EQ(cells.value({2, 2}), real(-0.25));
}

TEST_F(DatasetToExcelTest, EachKindOfFieldHasItsRecord) {
  // Longer than the 65535 bytes a record's length field can express, to reach the place where the
  // writer has to cut.
  const QString longText = QString(40000, QChar(0x4E2D));  // 80000 GBK bytes
  MemoryDataSet data;
  data.columns = {Column{"S", TFieldType::ftString, 50, {}, {}},
                  Column{"SMALL", TFieldType::ftSmallint, 0, {}, {}},
                  Column{"INT", TFieldType::ftInteger, 0, {}, {}},
                  Column{"WORD", TFieldType::ftWord, 0, {}, {}},
                  Column{"BIG", TFieldType::ftLargeint, 0, {}, {}},
                  Column{"F", TFieldType::ftFloat, 0, {}, {}},
                  Column{"CUR", TFieldType::ftCurrency, 0, {}, {}},
                  Column{"D", TFieldType::ftDate, 0, {}, {}},
                  Column{"B", TFieldType::ftBoolean, 0, {}, {}},
                  Column{"MEMO", TFieldType::ftMemo, 0, {}, {}},
                  Column{"LONG", TFieldType::ftString, 0, {}, {}}};
  // The integers sit on both sides of the RK limits. With 30 bits for the value the range is
  // -(2^29) to 2^29 - 1: the second row has both ends of it, and the BIG column goes one past the
  // top in the first row and one past the bottom in the second.
  data.table = {
      {QString("档案"), qlonglong(5), qlonglong(-3), qlonglong(7), qlonglong(1) << 29, 1e-3,
       1234.56, QDate(2024, 1, 2), true, QString("备忘录的内容"), longText},
      {QVariant(), QVariant(), qlonglong((1 << 29) - 1), qlonglong(-(1 << 29)),
       -(qlonglong(1) << 29) - 1, QVariant(), 0.0, QVariant(), false, QVariant(), QString("x")},
  };
  data.Open();
  TDatasetToExcel writer;
  writer.Dataset = &data;
  TExcelFieldArray columns;
  // The titles are the field names in lower case, so a title in the sheet cannot be mistaken for
  // the name used to find the field.
  for (const Column &c : data.columns) columns << TExcelFieldName{c.name, "", c.name.toLower()};
  const QString path = file();
  expectSaved(writer, path, columns);

  // Parsed here instead of read through freexl: the long text alone is bigger than the compound
  // file built for freexl can hold.
  const QList<CellRecord> cells = cellsIn(path);
  struct Case {
    int row, column;
    QString what;
  } cases[] = {
      {0, 0, "LABEL s"},
      {0, 10, "LABEL long"},
      {1, 0, "LABEL 档案"},
      {1, 1, "RK 22"},  // 5 × 4 + 2
      {1, 2, "RK -10"},
      {1, 3, "RK 30"},
      {1, 4, "NUMBER 536870912"},  // past the RK range: the value is kept
      {1, 5, "NUMBER 0.001"},
      {1, 6, "NUMBER 1234.5599999999999"},
      {1, 7, "LABEL 2024-01-02"},
      {1, 8, "LABEL True"},
      {1, 9, "LABEL "},  // a memo gives an empty text, not its content
      {2, 0, "BLANK 23"},
      {2, 1, "BLANK 23"},
      {2, 2, QString("RK %1").arg(qint32(((1 << 29) - 1) * 4 + 2))},
      {2, 3, QString("RK %1").arg(qint32(-(1 << 29)) * 4 + 2)},
      {2, 4, "NUMBER -536870913"},
      {2, 5, "BLANK 23"},
      {2, 6, "NUMBER 0"},
      {2, 7, "BLANK 23"},
      {2, 8, "LABEL False"},
      {2, 9, "BLANK 23"},
      {2, 10, "LABEL x"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(at(cells, c.row, c.column), c.what) << c.row << "," << c.column;
  // A text longer than a record can carry is cut between two characters.
  const QString cut = at(cells, 1, 10);
  // Eight bytes of the record go to row, column, format and text length. That leaves 65527 for the
  // text, an odd number, so 32763 characters of two bytes fit and one byte stays unused; filling
  // it would split a character.
  EXPECT_EQ(cut, "LABEL " + QString((0xFFFF - 8) / 2, QChar(0x4E2D)));
  // Eleven columns in the title row and two records. Null fields count too, since each has a BLANK
  // record.
  EXPECT_EQ(cells.size(), 11 * 3);
}

TEST_F(DatasetToExcelTest, ChineseTextNumbersDatesAndBlanksReadBack) {
  MemoryDataSet data;
  data.columns = {Column{"ID", TFieldType::ftString, 16, {}, {}},
                  Column{"NAME", TFieldType::ftString, 50, {}, {}},
                  Column{"PAGES", TFieldType::ftInteger, 0, {}, {}},
                  Column{"WEIGHT", TFieldType::ftFloat, 0, {}, {}},
                  Column{"FILED", TFieldType::ftDate, 0, {}, {}}};
  data.table = {{QString("A-001"), QString("会计凭证（二〇二四年）"), qlonglong(120), 3.75,
                 QDate(2024, 3, 5)},
                {QString("A-002"), QVariant(), QVariant(), -2.0, QVariant()}};
  data.Open();
  TDatasetToExcel writer;
  writer.Dataset = &data;
  writer.ID = true;
  const QString path = file();
  expectSaved(writer, path,
              {{"ID", "", "档案编号"},
               {"NAME", "", "档案名称"},
               {"PAGES", "", "页数"},
               {"WEIGHT", "", "重量"},
               {"FILED", "", "归档日期"}});
  const CellMap cells = readBack(path);
  EXPECT_EQ(cells.value({0, 0}), text("序号"));
  EXPECT_EQ(cells.value({0, 2}), text("档案名称"));
  EXPECT_EQ(cells.value({0, 5}), text("归档日期"));
  EXPECT_EQ(cells.value({1, 2}), text("会计凭证（二〇二四年）"));
  // The kind is compared as well as the value: the whole number comes back as an integer, while
  // -2.0 from the float field below stays a double.
  EXPECT_EQ(cells.value({1, 3}), integer(120));
  EXPECT_EQ(cells.value({1, 4}), real(3.75));
  EXPECT_EQ(cells.value({1, 5}), text("2024-03-05"));
  EXPECT_EQ(cells.value({2, 0}), integer(2));
  EXPECT_EQ(cells.value({2, 1}), text("A-002"));
  // Nulls are written as BLANK records, which freexl reports as empty cells, and the reading
  // helper leaves those out of the map.
  EXPECT_FALSE(cells.contains({2, 2}));
  EXPECT_FALSE(cells.contains({2, 3}));
  EXPECT_EQ(cells.value({2, 4}), real(-2.0));
  EXPECT_FALSE(cells.contains({2, 5}));
}

TEST_F(DatasetToExcelTest, HeaderAndFooterLinesWithAndWithoutTheirCaptions) {
  MemoryDataSet data;
  data.fill(2);
  data.Open();
  TDatasetToExcel writer;
  writer.Dataset = &data;
  writer.ID = true;
  const QString path = file();
  // Headers: a text with its caption above it, an entry without text (skipped, its column
  // stays empty), a text alone. Footers likewise, one column to the right for the numbers.
  expectSaved(writer, path, {{"ID", "", "编号"}, {"", "", "空列"}, {"NAME", "", "名称"}},
              {{"A-001", "", "档案编号"}, {"", "", "无内容"}, {"会计档案", "", ""}},
              {{"合计2条", "", ""}, {"张三", "", "制表人"}, {"", "", "无内容"}});
  // With captions present the header takes rows 0 and 1, so the title is in row 2, the records in
  // 3 and 4 and the footer in 5 and 6. An entry without a caption stands on the first line of its
  // block. A skipped header entry keeps its column, whereas a field without a name gives its
  // column up: NAME directly follows ID.
  const QList<CellRecord> cells = cellsIn(path);
  struct Case {
    int row, column;
    QString what;
  } cases[] = {
      {0, 0, "LABEL 档案编号"},
      {1, 0, "LABEL A-001"},
      {0, 1, ""},
      {0, 2, "LABEL 会计档案"},
      {1, 2, ""},
      {2, 0, "LABEL 序号"},
      {2, 1, "LABEL 编号"},
      {2, 2, "LABEL 名称"},
      {2, 3, ""},
      {3, 0, "RK 6"},
      {3, 1, "RK 6"},
      {3, 2, "LABEL n1"},
      {4, 0, "RK 10"},
      {4, 1, "RK 10"},
      {4, 2, "LABEL n2"},
      {5, 0, ""},
      {5, 1, "LABEL 合计2条"},
      {5, 2, "LABEL 制表人"},
      {6, 2, "LABEL 张三"},
      {5, 3, ""},
      {6, 1, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(at(cells, c.row, c.column), c.what) << c.row << "," << c.column;
  // Three cells each for the header, the title row, the two records and the footer; a stray cell
  // that the table does not ask about would show here.
  EXPECT_EQ(cells.size(), 3 + 3 + 3 + 3 + 3);

  // A one-line header after a two-line one: the title row still goes below both lines.
  const QString second = file("second.xls");
  // Without row numbers the fields start in column 0. Writer and dataset are used again as the
  // first export left them, so finding n1 right below the title also shows that the second export
  // starts at the first record.
  writer.ID = false;
  expectSaved(writer, second, {{"NAME", "", "名称"}}, {{"A-001", "", "档案编号"}, {"卷", "", ""}});
  const QList<CellRecord> again = cellsIn(second);
  EXPECT_EQ(at(again, 1, 0), "LABEL A-001");
  EXPECT_EQ(at(again, 0, 1), "LABEL 卷");
  EXPECT_EQ(at(again, 2, 0), "LABEL 名称");
  EXPECT_EQ(at(again, 3, 0), "LABEL n1");

  // Without any header or footer line, and without columns: the sheet holds nothing.
  const QString empty = file("empty.xls");
  // ID is still false here, so no number column is written either. An export of nothing is still a
  // success with its message, and the file has 12 + 6 + 4 = 22 bytes.
  expectSaved(writer, empty, {});
  EXPECT_EQ(bytes(empty), bof() + codePage() + eof());
}

// Passes `room` bytes on to the file, then fails, as a disk that fills up does.
class FailingStream : public QIODevice {
 public:
  // Keeps a reference only: `file` must be open and must exist for as long as something is
  // written. The stream opens itself, so the writer can use it at once.
  FailingStream(QIODevice &file, qint64 room) : file_(file), room_(room) {
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }
  qint64 readData(char *, qint64) override { return -1; }
  // The write that crosses the limit is shortened and reports the smaller count; the next one gets
  // -1. With 5 bytes of room, a write of 8 returns 5. A caller therefore has to notice short
  // counts as well as errors.
  qint64 writeData(const char *data, qint64 n) override {
    if (room_ <= 0) return -1;
    const qint64 passed = file_.write(data, qMin(n, room_));
    // Counts what the file really took, which may be less than was asked for.
    if (passed > 0) room_ -= passed;
    return passed;
  }

 private:
  QIODevice &file_;
  qint64 room_;
};

class WriterOnAFillingDisk : public TDatasetToExcel {
 public:
  // From 0 upwards this is the number of bytes that get through before the failure; with 0 not
  // even the first byte does.
  qint64 room = -1;  // no failure

 protected:
  QIODevice &sheetStream(QSaveFile &file) override {
    if (room < 0) return TDatasetToExcel::sheetStream(file);
    // The writer owns the stream because only a reference is returned. Each call starts a new
    // stream with the full room. The stream may outlive `file`, since its destructor does not
    // touch it.
    stream_ = std::make_unique<FailingStream>(file, room);
    return *stream_;
  }

 private:
  std::unique_ptr<FailingStream> stream_;
};

// A folder in which no file can be created: read-only, and immutable for the superuser, whom
// permissions do not stop.
class LockedFolder {
 public:
  // The mode is set before the immutable flag, because an immutable folder refuses chmod.
  explicit LockedFolder(const QString &path) : path_(QFile::encodeName(path)) {
    ::chmod(path_.constData(), 0555);
    if (::geteuid() == 0) setImmutable(true);
  }
  // Undoes the two steps in reverse order, for the same reason. Without this the folder could not
  // be cleared away after the test. The mode becomes 0755 whatever it was before.
  ~LockedFolder() {
    if (::geteuid() == 0) setImmutable(false);
    ::chmod(path_.constData(), 0755);
  }
  // False where the file system lets a file be created all the same.
  bool locked() const {
    // Tries it out instead of relying on the calls above, whose results are not looked at: a file
    // system may not know the immutable flag, or the process may lack the right to set it. A probe
    // that does get created is removed again, so it cannot be taken for a leftover of the export.
    QFile probe(QFile::decodeName(path_) + "/probe");
    if (!probe.open(QIODevice::WriteOnly)) return true;
    probe.close();
    probe.remove();
    return false;
  }

 private:
  void setImmutable(bool on) {
    const int fd = ::open(path_.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    // Reads the flags first and changes one bit, so the folder's other attributes are kept.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }
  QByteArray path_;
};

// Every way an export can fail leaves the user's file as it was, no temporary file beside it, and
// the dataset on its row with its controls enabled; a complete export replaces the file whole.
TEST_F(DatasetToExcelTest, TheUsersFileStaysUnlessTheExportIsComplete) {
  // A folder of its own, so that the listing below shows nothing but what the export left there,
  // and locking it does not affect the rest of the temporary folder.
  const QString folder = QDir(tempPath()).filePath("out");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = QDir(folder).filePath("export.xls");
  const QByteArray older = "an older export, which no failure may cut or empty";
  const QByteArray olderSum = QCryptographicHash::hash(older, QCryptographicHash::Sha256);
  // Message is a refusal told to the user without an exception; the three errors are exceptions
  // without a message; Written is the one outcome that may change the file.
  enum Outcome { Message, FieldError, CreateError, WriteError, Written };
  struct Case {
    const char *name;
    std::function<void(MemoryDataSet &)> setUp;
    bool attach;
    TExcelFieldArray columns;
    Outcome outcome;
    QString message;
    qint64 room = -1;
    bool locked = false;
  };
  const TExcelFieldArray name = {{"NAME", "", "名称"}};
  // Makes a set-up that fills and opens the dataset. The "closed" case fills it without opening,
  // so that its rows exist but cannot be read.
  auto rows = [](int n) {
    return [n](MemoryDataSet &d) {
      d.fill(n);
      d.Open();
    };
  };
  const Case cases[] = {
      {"no dataset", [](MemoryDataSet &) {}, false, name, Message, "没有数据源"},
      {"closed", [](MemoryDataSet &d) { d.fill(3); }, true, name, Message, "没有数据源"},
      {"no rows", rows(0), true, name, Message, "没有数据"},
      {"a missing field",
       rows(5),
       true,
       {{"NAME", "", "名称"}, {"MISSING", "", "缺少"}},
       FieldError,
       {}},
      {"no file can be created", rows(5), true, name, CreateError, {}, -1, true},
      // BOF, the title and part of the first record reach the file.
      {"the disk fills up part-way", rows(5), true, name, WriteError, {}, 40},
      {"the disk is full", rows(5), true, name, WriteError, {}, 0},
      {"complete", rows(5), true, name, Written, "数据成功导出到：" + path},
  };
  for (const Case &c : cases) {
    {
      // Every case starts from the same older file. The block closes it, so its bytes are on disk
      // before the export begins.
      QFile target(path);
      ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
      target.write(older);
    }
    MemoryDataSet data;
    c.setUp(data);
    // Row 4 of 5 is neither the first nor the last, so a writer that leaves the dataset at either
    // end is noticed. The position is set only where the dataset is open and has that many rows.
    const bool positioned = data.Active() && data.RecordCount() >= 4;
    if (positioned) data.SetRecNo(4);
    WriterOnAFillingDisk writer;
    writer.Dataset = c.attach ? &data : nullptr;
    writer.room = c.room;
    // Failures with an exception have an empty message, so no answer is registered for them.
    if (!c.message.isEmpty()) responder().answer(c.message, 1);
    auto save = [&] { writer.SaveToFile(path, c.columns, {{"头", "", ""}}, {{"尾", "", ""}}); };
    // Declared outside the `if` so that the lock lasts through the export; emplace builds it in
    // place, and its destructor runs once.
    std::optional<LockedFolder> lock;
    if (c.locked) {
      lock.emplace(folder);
      if (!lock->locked()) {
        std::printf("# %s: not tried, this file system lets the folder be written\n", c.name);
        continue;
      }
    }
    switch (c.outcome) {
      case Message:
      case Written:
        save();
        break;
      case FieldError:
        EXPECT_THROW(save(), EDatabaseError) << c.name;
        break;
      case CreateError:
        // A locked folder bars new names, but a file already in it can still be written. The error
        // therefore shows that the export needs a new file beside the target and does not fall
        // back to writing into the target itself.
        EXPECT_THROW(save(), EFCreateError) << c.name;
        break;
      case WriteError:
        // The complete sheet is 136 bytes: 18 for BOF and code page, 14 for the header line, 16
        // for the title, 5 × 14 for the records, 14 for the footer and 4 for the EOF. A room of 40
        // therefore stops it part-way.
        EXPECT_THROW(save(), EWriteError) << c.name;
        break;
    }
    lock.reset();
    responder().verifyAllUsed();  // no success message after a failure

    // Hidden and system files are listed too, so a temporary file cannot escape by its name or
    // attributes. The check holds for the complete export as well.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"export.xls"})
        << c.name << ": no temporary file left";
    if (positioned) {
      EXPECT_EQ(data.RecNo(), 4) << c.name;
    }
    // Checked for every outcome, because an exception must not skip the step that enables the
    // controls again.
    EXPECT_FALSE(data.ControlsDisabled()) << c.name;
    const QByteArray now = bytes(path);
    // Refusals and errors end here: the hash over the whole content catches a changed byte as well
    // as a cut or emptied file.
    if (c.outcome != Written) {
      EXPECT_EQ(QCryptographicHash::hash(now, QCryptographicHash::Sha256), olderSum)
          << c.name << ": the target is unchanged";
      continue;
    }
    // The whole sheet in place of the older file.
    EXPECT_FALSE(now.contains(older));
    const QList<CellRecord> cells = cellsIn(path);
    EXPECT_EQ(at(cells, 0, 0), "LABEL 头");
    EXPECT_EQ(at(cells, 1, 0), "LABEL 名称");
    // Header in row 0, title in row 1, then n1 to n5 in rows 2 to 6. All five are there although
    // the dataset stood on row 4 when the export began.
    EXPECT_EQ(at(cells, 6, 0), "LABEL n5");
    EXPECT_EQ(at(cells, 7, 0), "LABEL 尾");
    EXPECT_EQ(cells.size(), 8);
  }
}

TEST_F(DatasetToExcelTest, AFileThatCannotBeCreatedRaisesAndWritesNothing) {
  MemoryDataSet data;
  data.fill(2);
  data.Open();
  TDatasetToExcel writer;
  writer.Dataset = &data;
  const QString path = QDir(tempPath()).filePath("no-such-folder/export.xls");
  // Caught by hand instead of with EXPECT_THROW, because the text of the exception is checked too.
  // If nothing is thrown, FAIL ends the test there.
  try {
    writer.SaveToFile(path, {{"NAME", "", "名称"}}, {}, {});
    FAIL() << "no exception";
  } catch (const EFCreateError &e) {
    EXPECT_EQ(e.Message, "Excel文件创建过程发生错误：" + QDir::toNativeSeparators(path));
  }
  EXPECT_FALSE(QFile::exists(path));
  // The dataset is open and has rows, so the export fails at the file and not at the earlier
  // checks; even so the controls have to be enabled afterwards.
  EXPECT_FALSE(data.ControlsDisabled());
}

TEST_F(DatasetToExcelTest, RowsPastTheLastRowOfASheetAreLeftOutAndTheUserIsTold) {
  const int rows = TDatasetToExcel::MaxRow + 3;  // the title row and 65535 records fit
  MemoryDataSet data;
  data.columns = {Column{"N", TFieldType::ftInteger, 0, {}, {}}};
  // The values count from 1 and the title is in row 0, so each record's value equals the row it
  // should land in.
  for (int i = 1; i <= rows; ++i) data.table << QVariantList{qlonglong(i)};
  data.Open();
  TDatasetToExcel writer;
  writer.Dataset = &data;
  const QString path = file();
  // Two messages are expected from one call: the warning about the missing rows and then the
  // success, since the shortened sheet is still saved.
  responder().answer("导出的数据超过了Excel文件的65536行，后面的记录没有导出", 1);
  responder().answer("数据成功导出到：" + path, 1);
  writer.SaveToFile(path, {{"N", "", "号"}}, {}, {{"合计", "", ""}});
  responder().verifyAllUsed();
  // Only the records are checked. At 14 bytes for each of the 65535 numbers the sheet is far too
  // big for the compound file that freexl would need.
  bool ok = false;
  const QList<BiffRecord> records = qz::test::parseBiff(bytes(path), &ok);
  ASSERT_TRUE(ok);
  // BOF, code page, the title row and the records; no footer: no room.
  ASSERT_EQ(records.size(), 2 + 1 + TDatasetToExcel::MaxRow + 1);
  // The record before the EOF is the last cell. It must be in row 65535, the highest a 16-bit row
  // number can express, and hold that value as 65535 * 4 + 2 = 262142; the last three records of
  // the dataset are left out.
  const QList<CellRecord> last = cellsOf({records[records.size() - 2]});
  EXPECT_EQ(last[0].row, TDatasetToExcel::MaxRow);
  EXPECT_EQ(last[0].what, QString("RK %1").arg(TDatasetToExcel::MaxRow * 4 + 2));
}

}  // namespace
