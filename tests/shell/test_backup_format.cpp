// The backup file's bytes: golden files worked out by hand from the format, the structure of
// compressed blocks checked with an independent zlib call, and the small pieces (stamps,
// volume names, stored names) that the writer and the reader share.
#include <zlib.h>

#include <QtEndian>

#include "shell/BackupReader.h"
#include "shell/BackupWriter.h"
#include "tests/shell/support/BackupFiles.h"
#include "tests/shell/support/BackupMemory.h"
#include "tests/support/QzTest.h"

namespace {

using namespace qz::backup;
using namespace qz::backup::test;
using qz::test::QzTest;

const int allLevels[] = {LevelFastest, LevelNone, LevelDefault, LevelMax};

class BackupFormatTest : public QzTest {
 protected:
  // A file with the given content and the modification time 2024-03-05 14:07:10 (local).
  QString makeFile(const QString &name, const QByteArray &content) {
    const QString path = tempPath() + "/" + name;
    writeFile(path, content, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 10)));
    return path;
  }

  QByteArray backupOf(const QList<SourceFile> &files, WriterOptions options) {
    MemoryVolumes volumes;
    RecordingHooks hooks;
    const Outcome outcome = writeBackup(files, "backup", options, volumes, hooks, gbkNames());
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.error, NoError);
    EXPECT_EQ(volumes.created, QStringList{"backup"});
    return volumes.files["backup"];
  }
};

// The stored name and stamp below, as the file carries them.
const char storedNameHex[] = "633a5c717a5c646174615c656d7074792e6462";  // c:\qz\data\empty.db
const char stampHex[] = "e5706558";  // 2024-03-05 14:07:10 = 0x586570E5

TEST_F(BackupFormatTest, EmptyFileGivesExactlyTheFormatsBytes) {
  const QString path = makeFile("empty.db", {});
  for (int level : allLevels) {
    WriterOptions options;
    options.level = level;
    const QByteArray expected = QByteArray::fromHex(QByteArray("00000000"     // title length
                                                               "00000000"     // total bytes
                                                               "01000000"     // file count
                                                               "13000000") +  // name length 19
                                                    storedNameHex +
                                                    stampHex +
                                                    "45433200"  // "EC2" 0
                                                    "00000000"  // end of segment
                                                    "00000000"  // end marker
    );
    EXPECT_EQ(hex(backupOf({{path, "c:\\qz\\data\\empty.db"}}, options)), hex(expected))
        << "level " << level;
  }
}

TEST_F(BackupFormatTest, IncompressibleFullBlockIsStoredRawAtEveryLevel) {
  const QByteArray data = randomBytes(BlockSize, 16384);
  const QString path = makeFile("random.db", data);
  for (int level : allLevels) {
    WriterOptions options;
    options.level = level;
    options.title = "档案备份";
    const QByteArray expected =
        QByteArray::fromHex(QByteArray("08000000"          // title length 8
                                       "b5b5b0b8b1b8b7dd"  // 档案备份 in GBK
                                       "00400000"          // total bytes 16384
                                       "01000000"          // file count
                                       "13000000") +
                            storedNameHex + stampHex +
                            "45433200"
                            "00c0ffff") +  // block length -16384: raw
        data +
        QByteArray::fromHex(
            "00000000"  // end of segment
            "00000000");
    EXPECT_EQ(hex(backupOf({{path, "c:\\qz\\data\\empty.db"}}, options)), hex(expected))
        << "level " << level;
  }
}

// Walks a one-file backup by hand: returns the blocks' lengths and their decoded contents.
struct ParsedBlock {
  qint32 length;
  QByteArray stored;
};
QList<ParsedBlock> parseSingleFile(const QByteArray &file) {
  QList<ParsedBlock> blocks;
  auto at = [&](qsizetype pos) { return qFromLittleEndian<qint32>(file.constData() + pos); };
  qsizetype pos = 4 + at(0) + 8;  // title, total, count
  pos += 4 + at(pos) + 4;         // name, stamp
  EXPECT_EQ(file.mid(pos, 4), QByteArray("EC2\0", 4));
  pos += 4;
  for (;;) {
    const qint32 n = at(pos);
    pos += 4;
    if (n == 0) break;
    const qint32 length = n < 0 ? -n : n;
    blocks.append({n, file.mid(pos, length)});
    pos += length;
  }
  EXPECT_EQ(at(pos), 0);  // end marker
  EXPECT_EQ(pos + 4, file.size());
  return blocks;
}

TEST_F(BackupFormatTest, CompressibleBlocksAreOwnZlibStreamsWithTheLevelsHeader) {
  QByteArray data;
  while (data.size() < 40000) data += "档案借阅记录 2024-03-05 000123 人事科;";
  data.truncate(40000);
  const QString path = makeFile("text.db", data);
  const struct {
    int level;
    const char *header;
  } cases[] = {{LevelFastest, "7801"}, {LevelDefault, "789c"}, {LevelMax, "78da"}};
  for (const auto &c : cases) {
    WriterOptions options;
    options.level = c.level;
    const QList<ParsedBlock> blocks = parseSingleFile(backupOf({{path, "text.db"}}, options));
    ASSERT_EQ(blocks.size(), 3) << "level " << c.level;
    const int sizes[] = {16384, 16384, 40000 - 2 * 16384};
    for (int i = 0; i < 3; ++i) {
      EXPECT_GT(blocks[i].length, 0);
      EXPECT_EQ(blocks[i].stored.left(2).toHex(), QByteArray(c.header));
      QByteArray out(BlockSize, '\0');
      uLongf outLength = BlockSize;
      ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(out.data()), &outLength,
                           reinterpret_cast<const Bytef *>(blocks[i].stored.constData()),
                           uLong(blocks[i].stored.size())),
                Z_OK);
      EXPECT_EQ(out.left(int(outLength)), data.mid(i * 16384, sizes[i]));
    }
  }
}

TEST_F(BackupFormatTest, LevelNoneKeepsFullBlocksRawAndSmallOnesAsStoredStreams) {
  // A stored zlib stream is 11 bytes longer than its data: 16373 bytes still fit the output
  // space of 16384, 16374 do not.
  const struct {
    int size;
    QList<qint32> lengths;
  } cases[] = {{16373, {16384}}, {16374, {-16374}}, {40000, {-16384, -16384, 7232 + 11}}};
  for (const auto &c : cases) {
    const QString path = makeFile("plain.db", QByteArray(c.size, 'a'));
    WriterOptions options;
    options.level = LevelNone;
    QList<qint32> lengths;
    for (const ParsedBlock &b : parseSingleFile(backupOf({{path, "plain.db"}}, options)))
      lengths << b.length;
    EXPECT_EQ(lengths, c.lengths) << c.size << " bytes";
  }
}

TEST(BackupStamp, DosDateTimeHoldsLocalDateAndTimeInTwoSecondSteps) {
  const struct {
    QDateTime moment;
    quint32 stamp;
  } cases[] = {
      {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 10)), 0x586570E5},
      {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 11)), 0x586570E5},
      {QDateTime(QDate(1980, 1, 1), QTime(0, 0)), 0x00210000},
      {QDateTime(QDate(1975, 6, 1), QTime(12, 0)), 0x00210000},
      {QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58)), 0xFF9FBF7D},
      {QDateTime(QDate(2150, 1, 1), QTime(0, 0)), 0xFF9FBF7D},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(toDosDateTime(c.moment), c.stamp) << c.moment.toString().toStdString();
  }
  EXPECT_EQ(fromDosDateTime(0x586570E5), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 10)));
  // From 2044 on the top bit is set; the stamp still reads back.
  const QDateTime late(QDate(2050, 7, 1), QTime(8, 30));
  EXPECT_GE(toDosDateTime(late), 0x80000000u);
  EXPECT_EQ(fromDosDateTime(toDosDateTime(late)), late);
  EXPECT_FALSE(fromDosDateTime(0x00000000).isValid());  // month 0
  EXPECT_FALSE(fromDosDateTime(0x0021F000).isValid());  // hour 30
}

TEST(BackupNames, VolumeNamesReplaceTheFileNamesExtension) {
  const struct {
    QString current;
    int number;
    QString next;
  } cases[] = {
      {"/bk/公司vovovoz2024-03-05 14.07备份文件", 2, "/bk/公司vovovoz2024-03-05 14.002"},
      {"/bk/backup", 2, "/bk/backup.002"},
      {"/bk.d/backup", 2, "/bk.d/backup.002"},
      {"/bk/x.002", 3, "/bk/x.003"},
      {"backup.bak", 12, "backup.012"},
      {"/bk/x.999", 1000, "/bk/x.000"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(volumeFileName(c.current, volumeDigits(c.number)), c.next) << c.current.toStdString();
  EXPECT_EQ(volumeDigits(2), QByteArray("002"));
  EXPECT_EQ(volumeDigits(65535), QByteArray("535"));
}

TEST(BackupNames, StoredNamesReduceToPlainFileNames) {
  const struct {
    QString stored;
    QString plain;
  } cases[] = {
      {"c:\\program files\\x\\data\\sys_user_table.db", "sys_user_table.db"},
      {"/home/u/.local/share/rerizaraz/data/qzveltrumdatabase.sqlite", "qzveltrumdatabase.sqlite"},
      {"c:\\档案\\乗.db", "乗.db"},
      {"..\\..\\etc\\passwd", "passwd"},
      {"../../../etc/cron.d/x", "x"},
      {"x.db", "x.db"},
      {"", ""},
      {".", ""},
      {"..", ""},
      {"a/..", ""},
      {"a\\.", ""},
      {"c:\\data\\", ""},
      {QString("a") + QChar(0) + "b", ""},
      // A zero character in the folder part makes the whole name malformed.
      {QString("c:\\da") + QChar(0) + "ta\\x.db", ""},
      {QString("/tmp/") + QChar(0) + "/x.db", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(plainFileName(c.stored), c.plain) << c.stored.toStdString();
}

TEST(BackupNames, GbkTrailBytesThatLookLikeBackslashesStayInTheName) {
  // 乗 is 81 5C in GBK: cutting the bytes at 5C would lose the name.
  const QByteArray stored = gbkNames().encode("c:\\档案\\乗.db");
  ASSERT_TRUE(stored.contains(QByteArray::fromHex("815c")));
  EXPECT_EQ(plainFileName(gbkNames().decode(stored)), QString("乗.db"));
}

TEST(BackupProgress, PercentStaysWithinRange) {
  EXPECT_EQ(percentOf(0, 100), 0);
  EXPECT_EQ(percentOf(50, 100), 50);
  EXPECT_EQ(percentOf(99, 100), 99);
  EXPECT_EQ(percentOf(250, 100), 100);             // a file that grew
  EXPECT_EQ(percentOf(10, 0), 100);                // a header that says 0
  EXPECT_EQ(percentOf(10, -5), 100);               // or less
  EXPECT_EQ(percentOf(1LL << 40, 1LL << 41), 50);  // no overflow past 2 GB
}

}  // namespace
