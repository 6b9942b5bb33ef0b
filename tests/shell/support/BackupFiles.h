#pragma once
// Test data for the backup tests: contents that mix compressible and random stretches, files
// with fixed times, an independent walk over a one-volume backup, and devices that fail.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "shell/BackupFormat.h"

namespace qz::backup::test {

inline std::string hex(const QByteArray &bytes) { return bytes.toHex().toStdString(); }

// Rows of archive-like text with random stretches, so that blocks of both kinds occur.
inline QByteArray mixedBytes(qint64 size, quint32 seed) {
  static const char *words[] = {"档案",   "借阅",     "2024-03-05", "张三", "人事科",
                                "000123", "备注信息", "合同",       "QZ",   "0"};
  QRandomGenerator gen(seed);
  QByteArray out;
  out.reserve(size);
  while (out.size() < size) {
    if (gen.bounded(40) == 0) {
      // an incompressible stretch of up to two blocks
      const int n = int(gen.bounded(2 * BlockSize));
      for (int i = 0; i < n && out.size() < size; ++i) out.append(char(gen.generate() & 0xFF));
    }
    out.append(words[gen.bounded(10)]);
  }
  out.truncate(size);
  return out;
}

inline QByteArray randomBytes(qint64 size, quint32 seed) {
  QByteArray out(size, Qt::Uninitialized);
  QRandomGenerator gen(seed);
  for (char &c : out) c = char(gen.generate() & 0xFF);
  return out;
}

// Writes a file and gives it a modification time (closing after the time would move it).
inline void writeFile(const QString &path, const QByteArray &content, const QDateTime &time) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(content);
  f.flush();
  f.setFileTime(time, QFileDevice::FileModificationTime);
  f.close();
}

inline QByteArray readFile(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

// One file entry of a backup, as an independent reader sees it.
struct WalkedEntry {
  QByteArray name;
  quint32 stamp = 0;
  QByteArray data;
  QList<qint32> blockLengths;
};

// Walks a one-volume backup with nothing but zlib's uncompress; fails the test on anything
// that is not the format.
inline QList<WalkedEntry> walkBackup(const QByteArray &file, qint32 *total = nullptr,
                                     qint32 *count = nullptr) {
  QList<WalkedEntry> entries;
  qsizetype pos = 0;
  auto int32 = [&]() {
    EXPECT_LE(pos + 4, file.size());
    const qint32 v = pos + 4 <= file.size() ? qFromLittleEndian<qint32>(file.constData() + pos) : 0;
    pos += 4;
    return v;
  };
  const qint32 titleLength = int32();
  pos += titleLength;
  const qint32 t = int32(), c = int32();
  if (total) *total = t;
  if (count) *count = c;
  for (;;) {
    const qint32 nameLength = int32();
    if (nameLength <= 0) break;
    WalkedEntry e;
    e.name = file.mid(pos, nameLength);
    pos += nameLength;
    e.stamp = quint32(int32());
    EXPECT_EQ(file.mid(pos, 4), QByteArray("EC2\0", 4));
    pos += 4;
    for (;;) {
      const qint32 n = int32();
      if (n == 0) break;
      e.blockLengths << n;
      const QByteArray stored = file.mid(pos, n < 0 ? -n : n);
      pos += stored.size();
      if (n < 0) {
        e.data += stored;
      } else {
        QByteArray out(BlockSize, '\0');
        uLongf outLength = BlockSize;
        EXPECT_EQ(
            uncompress(reinterpret_cast<Bytef *>(out.data()), &outLength,
                       reinterpret_cast<const Bytef *>(stored.constData()), uLong(stored.size())),
            Z_OK);
        e.data += out.left(qsizetype(outLength));
      }
    }
    entries << e;
    if (pos >= file.size()) break;
  }
  EXPECT_EQ(pos, file.size()) << "the end marker closes the file";
  return entries;
}

// A device that fails once `limit` bytes went through it (writing or reading), and says it
// is as large as `claimedSize`.
class FailingDevice : public QIODevice {
 public:
  FailingDevice(qint64 limit, QByteArray content = {}, qint64 claimedSize = -1)
      : limit_(limit), content_(std::move(content)), claimed_(claimedSize) {}
  bool isSequential() const override { return true; }
  qint64 size() const override { return claimed_ >= 0 ? claimed_ : content_.size(); }

 protected:
  qint64 readData(char *data, qint64 maxSize) override {
    const qint64 n = std::min({maxSize, limit_ - done_, qint64(content_.size()) - done_});
    if (n <= 0) return -1;
    std::memcpy(data, content_.constData() + done_, size_t(n));
    done_ += n;
    return n;
  }
  qint64 writeData(const char *, qint64 maxSize) override {
    if (done_ + maxSize > limit_) return -1;
    done_ += maxSize;
    return maxSize;
  }

 private:
  qint64 limit_;
  QByteArray content_;
  qint64 claimed_;
  qint64 done_ = 0;
};

}  // namespace qz::backup::test
