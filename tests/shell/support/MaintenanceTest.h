/*
 * Prepares a filled database and gives two ways to check what a maintenance run did to it. SetUp
 * sets the folders and session user before it touches the database; fillArchiveTables then writes
 * numbered rows in one transaction. Taken before and after an operation, snapshot() compares
 * contents row by row and checksums() compares a folder byte by byte. The file helpers are static
 * and need no open database.
 */
#pragma once
// Fixture for backup, restore, packing and repair: the program's database in this test's data
// folder with the session's folders pointing there, rows in every archive table, checksums of
// a folder's files, and a snapshot of every row of every table.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include "library/QZGlobals.h"
#include "platform/db/Aliases.h"
#include "platform/db/TableUtility.h"
#include "tests/support/ProgramDbTest.h"

namespace qz::test {

class MaintenanceTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    useDataFolders();
    CompanyName = QStringLiteral("测试档案馆");
    CurrentUserId = QStringLiteral("0001");
    CurrentUserName = QStringLiteral("管理员");
    IsSystemAdmin = true;
    db();
  }
  QString dbFile() const { return dataDir() + "/" + QString::fromLatin1(qz::db::DatabaseFileName); }

  // The tables of archives, items, attachments and loans.
  static QStringList archiveTables() {
    // Names the nine tables that fillArchiveTables writes; each gets one row per archive, so ten
    // archives make ninety rows. A table filled there belongs in this list too.
    return {"QZ_ARCHIVE_MASTER_TABLE",
            "QZ_ARCHIVE_DETAIL_TABLE",
            "QZ_ARCHIVE_LEND_TABLE",
            "QZ_MARCHIVE_MASTER_FILE_TABLE",
            "QZ_MARCHIVE_MASTER_PICTURE_TABLE",
            "QZ_DARCHIVE_MASTER_FILE_TABLE",
            "QZ_DARCHIVE_MASTER_PICTURE_TABLE",
            "QZ_DARCHIVE_DETAIL_FILE_TABLE",
            "QZ_DARCHIVE_DETAIL_PICTURE_TABLE"};
  }

  // `n` archives, each with an item, a loan, and a document and a picture of each kind; texts
  // with Chinese characters, dates, numbers and empty values.
  void fillArchiveTables(int n, int from = 0) {
    db().StartTransaction();
    // `from` keeps a second call clear of the keys of the first: fillArchiveTables(10) uses 0 to
    // 9, fillArchiveTables(5, 10) then 10 to 14.
    for (int i = from; i < from + n; ++i) {
      // Padding to twelve digits gives keys of one length whose text order is their number order:
      // 7 becomes A000000000007.
      const QString a = QString("A%1").arg(i, 12, 10, QChar('0'));
      const QString d = QString("D%1").arg(i, 12, 10, QChar('0'));
      // The values vary with i: the note is null for 0, 3, 6 and so on, the shelf cycles through 0
      // to 6, and the number can have a fraction, such as 3.75 for i = 3.
      db().Execute(
          "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, ARCHIVE_ID, "
          "ARCHIVE_NAME, DATE_FIELD1, TEXT_FIELD1, TEXT_NOTE, NUMBER_FIELD1, CREATE_NAME, "
          "CREATE_DATE) VALUES (:A, '001002', :ID, :NAME, '2024-03-05', :PLACE, :NOTE, :NUM, "
          "'张三', '2024-03-05')",
          {{"A", a},
           {"ID", QString("2024-%1").arg(i)},
           {"NAME", QStringLiteral("人事档案第%1卷").arg(i)},
           {"PLACE", QStringLiteral("库房%1架").arg(i % 7)},
           {"NOTE", i % 3 ? QVariant(QStringLiteral("备注%1").arg(i)) : QVariant()},
           {"NUM", i * 1.25}});
      db().Execute(
          "INSERT INTO QZ_ARCHIVE_DETAIL_TABLE (ARCHIVE_RECORD_ID, DETAIL_ARCHIVE_ID, "
          "DETAIL_RECORD_ID, DETAIL_ARCHIVE_NAME, DETAIL_NUMBER_FIELD1) VALUES (:A, :ID, :D, "
          ":NAME, :NUM)",
          {{"A", a},
           {"ID", QString("%1-1").arg(i)},
           {"D", d},
           {"NAME", QStringLiteral("合同%1").arg(i)},
           {"NUM", i}});
      db().Execute(
          "INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, LEND_NAME, LEND_DATE, "
          "RETURN_LIMIT_DATE) VALUES (:L, :A, '李四', '2024-01-02', '2024-02-02')",
          {{"L", QString("L%1").arg(i, 12, 10, QChar('0'))}, {"A", a}});
      // k picks the owner and keeps the keys apart. The first table belongs to the archive by
      // ARCHIVE_RECORD_ID, the other two to the item by DETAIL_RECORD_ID; with i = 7 and k = 1 the
      // key is F100000000007.
      int k = 0;
      for (const char *t : {"QZ_MARCHIVE_MASTER_FILE_TABLE", "QZ_DARCHIVE_MASTER_FILE_TABLE",
                            "QZ_DARCHIVE_DETAIL_FILE_TABLE"}) {
        db().Execute(QString("INSERT INTO %1 (FILE_RECORD_ID, %2, FILE_TITLE_NAME, FILE_ORDER) "
                             "VALUES (:F, :OWNER, :TITLE, :ORD)")
                         .arg(t, k == 0 ? "ARCHIVE_RECORD_ID" : "DETAIL_RECORD_ID"),
                     {{"F", QString("F%1%2").arg(k).arg(i, 11, 10, QChar('0'))},
                      {"OWNER", k == 0 ? a : d},
                      {"TITLE", QStringLiteral("扫描件%1").arg(i)},
                      {"ORD", i}});
        ++k;
      }
      k = 0;
      for (const char *t : {"QZ_MARCHIVE_MASTER_PICTURE_TABLE", "QZ_DARCHIVE_MASTER_PICTURE_TABLE",
                            "QZ_DARCHIVE_DETAIL_PICTURE_TABLE"}) {
        db().Execute(QString("INSERT INTO %1 (PICTURE_RECORD_ID, %2, PICTURE_TITLE_NAME, "
                             "PICTURE_ORDER) VALUES (:P, :OWNER, :TITLE, :ORD)")
                         .arg(t, k == 0 ? "ARCHIVE_RECORD_ID" : "DETAIL_RECORD_ID"),
                     {{"P", QString("P%1%2").arg(k).arg(i, 11, 10, QChar('0'))},
                      {"OWNER", k == 0 ? a : d},
                      {"TITLE", QStringLiteral("照片%1").arg(i)},
                      {"ORD", i}});
        ++k;
      }
    }
    db().Commit();
  }

  // Every row of every table of the database, in rowid order.
  QMap<QString, QList<QVariantList>> snapshot() {
    QMap<QString, QList<QVariantList>> out;
    // The table names come from the database itself, so a table added or lost shows up. An empty
    // table still gets an entry, which tells it from one that is gone.
    for (const QString &t : qz::db::databaseTables(db())) out[t] = rows("SELECT * FROM " + t);
    return out;
  }

  // The SHA-256 of every file in a folder and its subfolders, by relative path; a folder that
  // is gone gives an empty map.
  static QMap<QString, QByteArray> checksums(const QString &folder) {
    QMap<QString, QByteArray> out;
    const QDir root(folder);
    QList<QString> pending{folder};
    while (!pending.isEmpty()) {
      const QDir dir(pending.takeFirst());
      // Qt leaves hidden and system files out unless asked for them; without NoDotAndDotDot the
      // walk would queue the folder itself again and never end.
      for (const QFileInfo &fi : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot)) {
        if (fi.isDir()) {
          pending << fi.absoluteFilePath();
          // A folder is noted under its path with a trailing slash and an empty value, so a lost
          // or added empty subfolder changes the map.
          out[root.relativeFilePath(fi.absoluteFilePath()) + "/"] = QByteArray();
          continue;
        }
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly)) {
          out[root.relativeFilePath(fi.absoluteFilePath())] = "<unreadable>";
          continue;
        }
        out[root.relativeFilePath(fi.absoluteFilePath())] =
            QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
      }
    }
    return out;
  }

  static QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }

  static QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // A failed ASSERT leaves only this helper, so the calling test goes on after a failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
  }
};

}  // namespace qz::test
