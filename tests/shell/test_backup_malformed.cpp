// Backup files are outside input: every malformed one ends with the reader's error text or
// code, never with a crash, and no stored name reaches outside the target folder. The files
// are put together by hand from the format, not by the writer.
#include <zlib.h>

#include <climits>

#include "platform/core/Exceptions.h"
#include "shell/BackupReader.h"
#include "tests/shell/support/BackupFiles.h"
#include "tests/shell/support/BackupMemory.h"

namespace {

using namespace qz::backup;
using namespace qz::backup::test;

// Puts damaged backup files together in memory, feeds them to readBackup and checks how each read
// ends. Builders such as header(), entry() and segment() return pieces that are joined in file
// order; readVolumes() runs the reader on them and gathers the result in a Read. Where the damage
// lies decides the ending: a bad header or entry raises an exception, a broken segment gives an
// error code while its file is written, but raises when it is read past. The constants are built
// from top to bottom, so good has to stay below its pieces.
const QString cannotRead = "不能读备份的文件";
const QString invalid = "无效的备份文件";
const quint32 stamp = 0x586570E5;

// Title length 0, total and count make 12 bytes. The total need not match the contents: the rows
// with totals of 0 and -7 still read to the end.
QByteArray header(qint32 total = 100, qint32 count = 1) {
  return le32(0) + le32(total) + le32(count);
}
// Takes the name as raw bytes, so a test can pass malformed ones. Volume entries carry no stamp
// and are therefore joined by hand.
QByteArray entry(const QByteArray &name) {
  return le32(qint32(name.size())) + name + le32(qint32(stamp));
}
// The marker is given its size of 4 to keep the zero byte. Empty blocks make the segment of an
// empty file.
QByteArray segment(const QByteArray &blocks) { return QByteArray("EC2\0", 4) + blocks + le32(0); }
// A negative length marks bytes stored as they are: raw("ab") is -2, then ab. Empty data would
// give length 0, which reads as the end of the segment.
QByteArray raw(const QByteArray &data) { return le32(-qint32(data.size())) + data; }
// compressBound() gives the largest size the result can have; compress2() then sets length to the
// size really used, and the rest of the buffer is cut off.
QByteArray zlibStream(const QByteArray &data) {
  uLongf length = compressBound(uLong(data.size()));
  QByteArray out(qsizetype(length), '\0');
  compress2(reinterpret_cast<Bytef *>(out.data()), &length,
            reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), 6);
  return out.left(qsizetype(length));
}
QByteArray zlib(const QByteArray &data) {
  const QByteArray stream = zlibStream(data);
  return le32(qint32(stream.size())) + stream;
}
const QByteArray end = le32(0);
const QByteArray content = "archive rows";
// A good backup: one file of one block, then the end marker.
const QByteArray good = header() + entry("c:\\data\\a.db") + segment(zlib(content)) + end;

// How one read ended. With threw set, outcome keeps its initial value and message counts; targets
// and hooks hold what was opened and reported until then.
struct Read {
  bool threw = false;
  QString message;
  Outcome outcome;
  MemoryTargets targets;
  RecordingHooks hooks;
};

// Reads `volumes` (the first one is "b"); with `skip` the files are read past, not written.
std::unique_ptr<Read> readVolumes(const std::map<QString, QByteArray> &files, bool skip = false) {
  auto r = std::make_unique<Read>();
  MemoryVolumes volumes;
  volumes.files = files;
  // Declining each file through doRestore sends the reader down the path that steps over segments
  // without writing.
  if (skip) r->hooks.onRestoreFile = [](QString &, qint32, bool &doRestore) { doRestore = false; };
  ReaderOptions options;
  options.targetFolder = "/t";
  options.threads = 2;
  // Caught here and not in the tests, so that the checks below also cover what a failed read
  // opened and reported before it stopped.
  try {
    r->outcome = readBackup("b", options, volumes, r->targets, r->hooks, gbkNames());
  } catch (const Exception &e) {
    r->threw = true;
    r->message = e.Message;
  }
  // Whatever the file says: only plain names inside the target folder, sane percentages.
  for (const QString &name : r->targets.openedNames) {
    EXPECT_TRUE(name.startsWith("/t/")) << name.toStdString();
    // The first 3 characters are "/t/"; after them neither a slash nor ".." may remain, or the
    // name would lead out of the folder.
    EXPECT_FALSE(name.mid(3).contains('/')) << name.toStdString();
    EXPECT_NE(name.mid(3), "..");
  }
  for (int p : r->hooks.percents) EXPECT_TRUE(p >= 0 && p <= 100) << p;
  return r;
}
std::unique_ptr<Read> readOne(const QByteArray &file, bool skip = false) {
  return readVolumes({{"b", file}}, skip);
}

enum class Ends { Throws, Error, Ok };
// ends decides which field is compared: message for Throws, error for Error. With skip, the same
// bytes can end differently.
struct Case {
  const char *what;
  QByteArray file;
  Ends ends;
  QString message;  // for Throws
  int error = 0;    // for Error
  bool skip = false;
};

TEST(BackupMalformed, EveryDamageEndsWithItsTextOrCode) {
  const QByteArray name = "c:\\data\\a.db";
  // 16385 equal bytes shrink to a short stream, so the block's stored length is allowed and only
  // inflating it shows the one byte too many.
  const QByteArray tooLong = zlibStream(QByteArray(BlockSize + 1, 'z'));
  QByteArray damaged = zlibStream(content);
  // Flipping one bit of the last byte leaves the compressed data whole, so it inflates to the end
  // and only the checksum disagrees.
  damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 1);  // Adler-32
  const QByteArray whole = zlibStream(content);
  const QByteArray bigTitle = le32(1000) + "short";

  // Several rows come in pairs, with the same bytes once written and once read past. A bad block
  // length gives code 1 or the text; the block that inflates too far gives code 6 or no failure,
  // since a block read past is not inflated. INT_MIN is tried because its negation does not fit an
  // int. le32(0x00324345) writes 45 43 32 00, the marker with its zero. "NEXT:DISK" has 9 bytes,
  // so a three-character suffix makes 12.
  const Case cases[] = {
      // The header.
      {"title length negative", le32(-1) + le32(0) + le32(0) + end, Ends::Throws, cannotRead},
      {"title length INT_MIN", le32(INT_MIN) + le32(0) + le32(0) + end, Ends::Throws, cannotRead},
      {"title length past the end", bigTitle, Ends::Throws, cannotRead},
      // Entries.
      {"no end marker", header() + entry(name) + segment(zlib(content)), Ends::Throws, invalid},
      {"name length negative", header() + le32(-5) + "abcde", Ends::Throws, invalid},
      {"name length INT_MIN", header() + le32(INT_MIN), Ends::Throws, invalid},
      {"name length past the end", header() + le32(50) + "c:\\a.db", Ends::Throws, invalid},
      {"name longer than any path", header() + le32(40000) + QByteArray(40000, 'a'), Ends::Throws,
       invalid},
      {"entry without its stamp", header() + le32(4) + "a.db", Ends::Throws, invalid},
      {"name of a folder", header() + entry("c:\\data\\") + segment({}) + end, Ends::Throws,
       invalid},
      {"name ..", header() + entry("..") + segment({}) + end, Ends::Throws, invalid},
      {"name a/..", header() + entry("a/..") + segment({}) + end, Ends::Throws, invalid},
      {"name with a zero byte", header() + entry(QByteArray("a\0b", 3)) + segment({}) + end,
       Ends::Throws, invalid},
      // Segments of a file being written end with error 1, of a file read past with the text.
      {"wrong marker", header() + entry(name) + "EC3\0" + le32(0) + end, Ends::Error, {}, 1},
      {"wrong marker, read past", header() + entry(name) + "EC3\0" + le32(0) + end, Ends::Throws,
       invalid, 0, true},
      {"marker without its zero",
       header() + entry(name) + "EC2X" + le32(0) + end,
       Ends::Error,
       {},
       1},
      {"segment cut in its marker", header() + entry(name) + "EC", Ends::Error, {}, 1},
      {"segment without its end",
       header() + entry(name) + "EC2" + QByteArray(1, 0) + raw("ab"),
       Ends::Error,
       {},
       1},
      {"block length 16385",
       header() + entry(name) + segment(le32(16385) + QByteArray(16385, 0)) + end,
       Ends::Error,
       {},
       1},
      {"block length 16385, read past",
       header() + entry(name) + segment(le32(16385) + QByteArray(16385, 0)) + end, Ends::Throws,
       invalid, 0, true},
      {"block length -16385",
       header() + entry(name) + segment(le32(-16385) + QByteArray(16385, 0)) + end,
       Ends::Error,
       {},
       1},
      {"block length -16385, read past",
       header() + entry(name) + segment(le32(-16385) + QByteArray(16385, 0)) + end, Ends::Throws,
       invalid, 0, true},
      {"block length INT_MIN",
       header() + entry(name) + segment(le32(INT_MIN)) + end,
       Ends::Error,
       {},
       1},
      {"block length INT_MIN, read past", header() + entry(name) + segment(le32(INT_MIN)) + end,
       Ends::Throws, invalid, 0, true},
      {"block length INT_MAX",
       header() + entry(name) + segment(le32(INT_MAX)) + end,
       Ends::Error,
       {},
       1},
      {"raw block cut short",
       header() + entry(name) + le32(0x00324345) + le32(-100) + "abc",
       Ends::Error,
       {},
       1},
      {"raw block cut short, read past",
       header() + entry(name) + le32(0x00324345) + le32(-100) + "abc", Ends::Throws, invalid, 0,
       true},
      // Blocks that inflate wrongly: error 6, when they are inflated at all.
      {"block inflating past 16384",
       header() + entry(name) + segment(le32(qint32(tooLong.size())) + tooLong) + end,
       Ends::Error,
       {},
       6},
      {"block inflating past 16384, read past",
       header() + entry(name) + segment(le32(qint32(tooLong.size())) + tooLong) + end,
       Ends::Ok,
       {},
       0,
       true},
      {"bytes after the stream's end",
       header() + entry(name) + segment(le32(qint32(whole.size() + 3)) + whole + "xyz") + end,
       Ends::Error,
       {},
       6},
      {"damaged checksum",
       header() + entry(name) + segment(le32(qint32(damaged.size())) + damaged) + end,
       Ends::Error,
       {},
       6},
      {"stream cut short",
       header() + entry(name) + segment(le32(6) + whole.left(6)) + end,
       Ends::Error,
       {},
       6},
      {"no zlib at all",
       header() + entry(name) + segment(le32(8) + "notzlib!") + end,
       Ends::Error,
       {},
       6},
      // Volume entries.
      {"volume suffix not a number", header() + le32(12) + "NEXT:DISK0/2", Ends::Throws, invalid},
      {"volume suffix a path", header() + le32(12) + "NEXT:DISK/..", Ends::Throws, invalid},
      {"volume suffix of four digits", header() + le32(13) + "NEXT:DISK0021", Ends::Throws,
       invalid},
      {"volume entry without a number", header() + le32(9) + "NEXT:DISK", Ends::Throws, invalid},
      // Harmless oddities a reader takes.
      {"header total 0",
       header(0) + entry(name) + segment(raw("abcdef") + raw("gh")) + end,
       Ends::Ok,
       {},
       0},
      {"header total negative",
       header(-7) + entry(name) + segment(raw("abcdef")) + end,
       Ends::Ok,
       {},
       0},
      {"empty stream block", header() + entry(name) + segment(zlib({})) + end, Ends::Ok, {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = readOne(c.file, c.skip);
    switch (c.ends) {
      case Ends::Throws:
        EXPECT_TRUE(r->threw);
        EXPECT_EQ(r->message, c.message);
        break;
      case Ends::Error:
        EXPECT_FALSE(r->threw) << r->message.toStdString();
        EXPECT_FALSE(r->outcome.ok);
        EXPECT_EQ(r->outcome.error, c.error);
        // The file being written is still closed with its time.
        for (const auto &[n, f] : r->targets.files)
          EXPECT_EQ(f.finishes, f.opens) << n.toStdString();
        break;
      case Ends::Ok:
        EXPECT_FALSE(r->threw) << r->message.toStdString();
        EXPECT_TRUE(r->outcome.ok);
        EXPECT_EQ(r->outcome.error, NoError);
        break;
    }
  }
}

TEST(BackupMalformed, EveryTruncationFailsCleanly) {
  EXPECT_TRUE(readOne(good)->outcome.ok);
  for (qsizetype k = 0; k < good.size(); ++k) {
    SCOPED_TRACE(k);
    const auto r = readOne(good.left(k));
    if (r->threw) {
      EXPECT_TRUE(r->message == cannotRead || r->message == invalid) << r->message.toStdString();
      // With an empty title the header is 12 bytes, so from k = 12 on it is complete and a cut
      // that raises must give the other text, for instance inside the entry, which takes bytes 12
      // to 31.
      EXPECT_EQ(r->message == cannotRead, k < 12) << "only a cut header cannot be read";
    } else {
      EXPECT_FALSE(r->outcome.ok);
      EXPECT_EQ(r->outcome.error, ErrReadFile);
    }
  }
}

TEST(BackupMalformed, StoredFoldersNeverLeaveTheTargetFolder) {
  const QByteArray names[] = {"..\\..\\etc\\passwd", "/etc/cron.d/job", "../../x.db",
                              "c:\\windows\\system32\\a.db", "\\\\server\\share\\b.db"};
  // The count stays at its default of 1 although five entries follow; the reader goes on to the
  // end marker and takes them all.
  QByteArray file = header();
  for (const QByteArray &n : names) file += entry(n) + segment(raw("x"));
  const auto r = readOne(file + end);
  EXPECT_TRUE(r->outcome.ok);
  EXPECT_EQ(r->targets.openedNames,
            (QStringList{"/t/passwd", "/t/job", "/t/x.db", "/t/a.db", "/t/b.db"}));
}

TEST(BackupMalformed, VolumesThatComeRoundAgainAreRefused) {
  const QByteArray next2 = le32(12) + "NEXT:DISK002";
  const QByteArray next3 = le32(12) + "NEXT:DISK003";
  // The first volume ends in the middle of a.db. Later volumes have no header and no entry for it;
  // they open with a segment that goes on with the same file.
  const QByteArray start = header() + entry("a.db") + segment(raw("1")) + next2;
  // b.002 names itself.
  auto r = readVolumes({{"b", start}, {"b.002", segment(raw("2")) + next2}});
  EXPECT_TRUE(r->threw);
  EXPECT_EQ(r->message, invalid);
  // b.002 -> b.003 -> b.002.
  r = readVolumes(
      {{"b", start}, {"b.002", segment(raw("2")) + next3}, {"b.003", segment(raw("3")) + next2}});
  EXPECT_TRUE(r->threw);
  EXPECT_EQ(r->message, invalid);
  EXPECT_EQ(r->hooks.disks, (QList<quint16>{2, 3, 2}));
  // Each volume's piece is in the file once; a second pass over b.002 would have made it 1232.
  EXPECT_EQ(r->targets.files["/t/a.db"].data, QByteArray("123"));
  // A volume entry before any file: its segment is read past.
  r = readVolumes({{"b", header() + next2}, {"b.002", segment(raw("2")) + end}});
  EXPECT_TRUE(r->outcome.ok);
  EXPECT_TRUE(r->targets.openedNames.isEmpty());
}

TEST(BackupMalformed, MissingSourceAndMissingTargetFolder) {
  MemoryVolumes volumes;
  MemoryTargets targets;
  RecordingHooks hooks;
  ReaderOptions options;
  options.targetFolder = "/t";
  // A missing source gives neither an exception nor a code: ok is false, error stays NoError and
  // no progress is reported.
  const Outcome missing = readBackup("nothing", options, volumes, targets, hooks, gbkNames());
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, NoError);
  EXPECT_TRUE(hooks.percents.isEmpty());

  volumes.files["b"] = good;
  // With a good source in place, the empty target folder is the only reason left to fail.
  options.targetFolder.clear();
  try {
    readBackup("b", options, volumes, targets, hooks, gbkNames());
    ADD_FAILURE() << "an empty target folder is refused";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message, noTargetFolderText());
  }
  EXPECT_TRUE(targets.openedNames.isEmpty());
}

}  // namespace
