// The archive browser's "批处理F8" over 10,000 listed archives, each with two items, a titled
// document and a titled picture with their stored files, and a loan: the batch move (one
// transaction) and the batch delete (one transaction per archive, the stored files removed
// after each commit), driven as a user drives them with scripted answers (the backup question,
// the choice, the category chooser, the delete question), from the press of the button to the
// list reopened and shown; against the same statements and file deletions, in the same
// transactions, run straight on the C API over the same connection.
// Prints MS <name> <time> and RATIO <name> <ours / reference> (below 1 is faster); each figure
// is the median of QZ_BENCH_ROUNDS rounds (3 by default), as the host may be shared. The
// *_rows_loop figures are ours from the first row's turn to the last row's: the rows' part
// without the questions, the progress window's opening and the list's reopening.
// QZ_BENCH_MOVE_ONLY leaves the long delete out.
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "library/ArchiveCascade.h"
#include "library/QZGlobals.h"
#include "library/QZTreeViewUnit.h"
#include "library/SelectArchivesTypeFormUnit.h"
#include "library/SelectItemFormUnit.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RadioGroup.h"
#include "records/ArchiveFormUnit.h"

namespace {

namespace ac = qz::archivecascade;
using bench::median;
using bench::timed;

constexpr int Archives = 10000;
const int Rounds = bench::roundsFromEnvironment(3);

void exec(sqlite3 *h, const char *sql) {
  char *error = nullptr;
  if (sqlite3_exec(h, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::printf("# %s: %s\n", sql, error ? error : "?");
    sqlite3_free(error);
  }
}

// A statement prepared once and run row after row, as the program's layer keeps it.
class Prepared {
 public:
  Prepared(sqlite3 *h, const QString &sql) {
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st_, nullptr) != SQLITE_OK)
      std::printf("# cannot prepare %s: %s\n", qPrintable(sql), sqlite3_errmsg(h));
  }
  ~Prepared() { sqlite3_finalize(st_); }
  Prepared(const Prepared &) = delete;
  Prepared &operator=(const Prepared &) = delete;
  void bind(const char *name, const std::string &value) {
    const int index = sqlite3_bind_parameter_index(st_, name);
    if (index > 0) sqlite3_bind_text(st_, index, value.data(), int(value.size()), SQLITE_STATIC);
  }
  bool step() { return sqlite3_step(st_) == SQLITE_ROW; }
  bool done() {
    const int rc = sqlite3_step(st_);
    sqlite3_reset(st_);
    return rc == SQLITE_DONE;
  }
  void reset() { sqlite3_reset(st_); }
  sqlite3_stmt *get() const { return st_; }

 private:
  sqlite3_stmt *st_ = nullptr;
};

QString id(const char *prefix, int i) { return prefix + QString("%1").arg(i, 8, 10, QChar('0')); }

// The categories, the user's right, and the archives with all they own in category 001.
void fill(sqlite3 *h, const QString &store) {
  QDir(store).removeRecursively();
  exec(h, "BEGIN");
  for (const char *table :
       {"QZ_ARCHIVE_MASTER_TABLE", "QZ_ARCHIVE_DETAIL_TABLE", "QZ_ARCHIVE_LEND_TABLE",
        "QZ_MARCHIVE_MASTER_FILE_TABLE", "QZ_MARCHIVE_MASTER_PICTURE_TABLE",
        "QZ_DARCHIVE_MASTER_FILE_TABLE", "QZ_DARCHIVE_MASTER_PICTURE_TABLE"})
    exec(h, qPrintable(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)));
  exec(h, "DELETE FROM QZ_ARCHIVE_TYPE_TABLE");
  exec(h,
       "INSERT INTO QZ_ARCHIVE_TYPE_TABLE (ARCHIVE_TYPE_ID, ARCHIVE_TYPE_NAME, PRIOR_ID, "
       "ORDER_ID) VALUES ('001', '文书', 'G001', 1), ('002', '会计', 'G001', 2)");
  exec(h, "DELETE FROM SYS_RIGHT_TABLE");
  exec(h,
       "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, BROWSE_RIGHT, "
       "PRINT_RIGHT, CURRENCY_RIGHT) VALUES ('0001', 1, 2, '是', '是', '是', '是')");
  Prepared master(h,
                  "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, "
                  "ARCHIVE_ID, ARCHIVE_NAME, TEXT_FIELD1, CREATE_NAME, CREATE_DATE) VALUES (:R, "
                  "'001', :N, :NAME, '秘密', '张三', '2024-03-05')");
  Prepared item(h,
                "INSERT INTO QZ_ARCHIVE_DETAIL_TABLE (ARCHIVE_RECORD_ID, DETAIL_RECORD_ID, "
                "DETAIL_ARCHIVE_ID, DETAIL_ARCHIVE_NAME) VALUES (:R, :D, :N, '卷内文件')");
  Prepared document(h,
                    "INSERT INTO QZ_MARCHIVE_MASTER_FILE_TABLE (FILE_RECORD_ID, "
                    "ARCHIVE_RECORD_ID, FILE_TITLE_NAME, FILE_ORDER) VALUES (:F, :R, "
                    "'扫描件.pdf', 1)");
  Prepared picture(h,
                   "INSERT INTO QZ_MARCHIVE_MASTER_PICTURE_TABLE (ARCHIVE_RECORD_ID, "
                   "PICTURE_RECORD_ID, PICTURE_TITLE_NAME, PICTURE_ORDER) VALUES (:R, :P, "
                   "'封面.jpg', 1)");
  Prepared loan(h,
                "INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, LEND_NAME, "
                "LEND_DATE) VALUES (:L, :R, '王五', '2024-02-01')");
  QDir().mkpath(store);
  const QByteArray content(2048, 'x');
  for (int i = 0; i < Archives; ++i) {
    const std::string r = id("A", i).toStdString();
    const std::string number = QString("2024%1").arg(i, 6, 10, QChar('0')).toStdString();
    const std::string name = QStringLiteral("档案资料第%1号文件").arg(i).toStdString();
    master.bind(":R", r);
    master.bind(":N", number);
    master.bind(":NAME", name);
    master.done();
    for (int k = 1; k <= 2; ++k) {
      const std::string d = id(k == 1 ? "C" : "E", i).toStdString();
      const std::string n = QString("%1").arg(k, 4, 10, QChar('0')).toStdString();
      item.bind(":R", r);
      item.bind(":D", d);
      item.bind(":N", n);
      item.done();
    }
    const std::string f = id("F", i).toStdString(), p = id("B", i).toStdString(),
                      l = id("L", i).toStdString();
    document.bind(":F", f);
    document.bind(":R", r);
    document.done();
    picture.bind(":R", r);
    picture.bind(":P", p);
    picture.done();
    loan.bind(":L", l);
    loan.bind(":R", r);
    loan.done();
    for (const std::string &file : {f, p}) {
      QFile out(store + "/" + QString::fromStdString(file));
      if (out.open(QIODevice::WriteOnly)) out.write(content);
    }
  }
  exec(h, "COMMIT");
}

int count(sqlite3 *h, const char *sql) {
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
  const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_finalize(st);
  return n;
}

// The listed archives' record ids, in the list's order.
std::vector<std::string> listedIds(sqlite3 *h) {
  std::vector<std::string> ids;
  Prepared list(h, "SELECT ARCHIVE_RECORD_ID FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_ID");
  while (list.step())
    ids.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(list.get(), 0)));
  return ids;
}

// The batch move on the C API: one transaction, one update per archive.
void referenceMove(sqlite3 *h, const std::string &typeId) {
  const std::vector<std::string> ids = listedIds(h);
  const std::string user = QStringLiteral("张三").toStdString(), today = "2024-03-05";
  exec(h, "BEGIN");
  Prepared move(h, ac::MoveSql);
  move.bind(":ARCHIVE_TYPE_ID", typeId);
  move.bind(":EDIT_NAME", user);
  move.bind(":EDIT_DATE", today);
  for (const std::string &r : ids) {
    move.bind(":ARCHIVE_RECORD_ID", r);
    if (!move.done()) std::printf("# the reference move failed\n");
  }
  exec(h, "COMMIT");
}

// The batch delete on the C API: one transaction per archive, its files after the commit.
void referenceDelete(sqlite3 *h, const QString &store) {
  const std::vector<std::string> ids = listedIds(h);
  struct Step {
    std::unique_ptr<Prepared> lookUp, remove;
  };
  std::vector<Step> steps;
  for (const ac::DeletionStep &s : ac::batchDeletionSteps(QStringLiteral("档案明细资料"))) {
    Step step;
    if (!s.LookUpSql.isEmpty()) step.lookUp = std::make_unique<Prepared>(h, s.LookUpSql);
    step.remove = std::make_unique<Prepared>(h, s.DeleteSql);
    steps.push_back(std::move(step));
  }
  std::vector<QString> files;
  for (const std::string &r : ids) {
    files.clear();
    exec(h, "BEGIN");
    for (Step &step : steps) {
      if (step.lookUp) {
        step.lookUp->bind(":ARCHIVE_RECORD_ID", r);
        while (step.lookUp->step()) {
          const unsigned char *title = sqlite3_column_text(step.lookUp->get(), 1);
          if (title && *title)
            files.push_back(QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(step.lookUp->get(), 0))));
        }
        step.lookUp->reset();
      }
      step.remove->bind(":ARCHIVE_RECORD_ID", r);
      if (!step.remove->done()) std::printf("# the reference delete failed\n");
    }
    exec(h, "COMMIT");
    for (const QString &f : files) QFile::remove(store + "/" + f);
  }
}

// Says yes to every question, chooses `choice` in the choice window and `typeId` in the
// category chooser.
class Answers : public qz::ModalResponder {
 public:
  int choice = 1;
  QString typeId;
  int message(const qz::MessageRequest &request) override {
    return request.buttons == qz::MessageButtons::YesNo ? qz::mrYes : qz::mrOk;
  }
  int dialog(QDialog &d) override {
    if (auto *chooser = qobject_cast<TSelectArchivesTypeForm *>(&d)) {
      chooser->show();
      for (QTreeWidgetItemIterator it(chooser->QZTreeView); *it; ++it) {
        if (!TQZTreeView::HoldsPlaceholder(*it) && (*it)->childCount() == 0)
          continue;  // loaded already
        (*it)->setExpanded(true);
      }
      for (QTreeWidgetItemIterator it(chooser->QZTreeView); *it; ++it)
        if (chooser->QZTreeView->GetNodeId(*it) == typeId) chooser->QZTreeView->setCurrentItem(*it);
      chooser->Button_ok->click();
      chooser->hide();
      return chooser->result();
    }
    if (auto *radio = qobject_cast<TRadioChoiceForm *>(&d)) {
      radio->RadioGroup->SetItemIndex(choice - 1);
      radio->Button_ok->click();
      return radio->result();
    }
    return qz::mrCancel;
  }
};

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir temporary;
  const QString root = temporary.path();
  const QString dir = root + "/data";
  const QString store = root + "/DataFile";
  QDir().mkpath(dir);
  TDatabase db;
  bench::openMainDatabase(db, dir);
  sqlite3 *h = db.handle();

  bench::signInBenchUser(dir);
  DataRootDir = root;
  Answers answers;
  qz::setModalResponder(&answers);

  std::printf("MS fill %.0f\n", timed([&] { fill(h, store); }));
  std::fflush(stdout);

  // The browser as the date reminder opens it: every archive listed, in number order.
  auto *form = TForm::Create<TArchiveForm>(nullptr);
  form->UsePresetCondition = true;
  form->PresetCondition.clear();
  form->OrderByText = QStringLiteral(" ORDER BY ARCHIVE_ID");
  form->show();
  QApplication::processEvents();
  auto reopen = [&] {
    form->Query->CloseQuery();
    form->Query->OpenQuery();
  };
  auto listedCount = [&] { return form->Query->Active() ? form->Query->RecordCount() : -1; };
  if (listedCount() != Archives) std::printf("# %d archives listed\n", listedCount());

  // The move, back and forth between the two categories; round 0 warms up and is not counted.
  // The rows' part of ours: from the first row's turn to the last row's (one row fewer).
  std::chrono::steady_clock::time_point firstRow, lastRow;
  form->BatchStepHook = [&](int row, int step) {
    if (step != -1) return;
    if (row == 1) firstRow = std::chrono::steady_clock::now();
    lastRow = std::chrono::steady_clock::now();
  };
  auto rowsPart = [&] {
    return std::chrono::duration<double, std::milli>(lastRow - firstRow).count();
  };
  std::vector<double> moveOurs, moveReference, moveRows;
  answers.choice = 1;
  for (int round = 0; round <= Rounds; ++round) {
    const QString target = round % 2 ? "001" : "002";
    answers.typeId = target;
    // Ours ends with the reopened list shown.
    const double ours = timed([&] {
      form->button_save->click();
      QApplication::processEvents();
    });
    const double rows = rowsPart();
    const QString moved = QString(
                              "SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE WHERE "
                              "ARCHIVE_TYPE_ID = '%1' AND EDIT_NAME IS NOT NULL")
                              .arg(target);
    if (count(h, qPrintable(moved)) != Archives || listedCount() != Archives)
      std::printf("# the browser's move left %d of %d moved\n", count(h, qPrintable(moved)),
                  Archives);
    const double reference = timed([&] { referenceMove(h, target == "001" ? "002" : "001"); });
    // The list as the user has it before the next batch: reopened and shown.
    reopen();
    QApplication::processEvents();
    if (round == 0) continue;
    moveOurs.push_back(ours);
    moveReference.push_back(reference);
    moveRows.push_back(rows);
  }
  bench::report("batch_move", median(moveOurs), median(moveReference));
  std::printf("MS batch_move_rows_loop %.1f\n", median(moveRows));
  std::fflush(stdout);

  // QZ_BENCH_MOVE_ONLY leaves the long delete out (for profiling the move).
  if (qEnvironmentVariableIsSet("QZ_BENCH_MOVE_ONLY")) {
    delete form;
    qz::setModalResponder(nullptr);
    return 0;
  }

  // The delete: every round on a freshly filled database, ours and the reference in turn.
  std::vector<double> deleteOurs, deleteReference, deleteRows;
  answers.choice = 2;
  for (int round = 0; round < Rounds; ++round) {
    fill(h, store);
    reopen();
    QApplication::processEvents();
    const double ours = timed([&] {
      form->button_save->click();
      QApplication::processEvents();
    });
    deleteRows.push_back(rowsPart());
    if (count(h, "SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE") != 0 ||
        count(h, "SELECT COUNT(*) FROM QZ_ARCHIVE_DETAIL_TABLE") != 0 || !QDir(store).isEmpty() ||
        listedCount() != 0)
      std::printf("# the browser's delete left archives, items or files\n");
    fill(h, store);
    const double reference = timed([&] { referenceDelete(h, store); });
    if (count(h, "SELECT COUNT(*) FROM QZ_ARCHIVE_LEND_TABLE") != 0 || !QDir(store).isEmpty())
      std::printf("# the reference delete left loans or files\n");
    deleteOurs.push_back(ours);
    deleteReference.push_back(reference);
    std::printf("# delete round %d: %.1f / %.1f\n", round + 1, ours, reference);
    std::fflush(stdout);
  }
  bench::report("batch_delete", median(deleteOurs), median(deleteReference));
  std::printf("MS batch_delete_rows_loop %.1f\n", median(deleteRows));
  std::fflush(stdout);
  delete form;
  qz::setModalResponder(nullptr);
  return 0;
}
