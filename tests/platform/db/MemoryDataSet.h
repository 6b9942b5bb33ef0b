#pragma once
// A dataset over rows kept in memory, for testing the dataset core without a database: it
// writes its changes into the same rows and records every write.
#include <QStringList>
#include <ostream>

#include "platform/db/DataSet.h"
#include "tests/support/core/QtPrinters.h"

namespace qz::test {

class MemoryDataSet : public TDataSet {
 public:
  using TDataSet::ColumnInfo;
  explicit MemoryDataSet(QObject *owner = nullptr) : TDataSet(owner) {}
  ~MemoryDataSet() override { Close(); }

  QList<ColumnInfo> columns;
  QList<QVariantList> table;
  QStringList writes;      // "insert"/"modify"/"delete" with the first value
  int failWrites = 0;      // the next n writes fail with an engine error
  bool failClose = false;  // closing the cursor fails
  int fetches = 0;         // rows stepped by the cursor

  bool CanModify() const override { return true; }

  // Two columns ID (integer) and NAME (string 10) with rows 1..n named "n<i>".
  void fill(int n) {
    columns = {ColumnInfo{"ID", TFieldType::ftInteger, 0, {}, {}},
               ColumnInfo{"NAME", TFieldType::ftString, 10, {}, {}}};
    table.clear();
    for (int i = 1; i <= n; ++i) table << QVariantList{qlonglong(i), QString("n%1").arg(i)};
  }

 protected:
  QList<ColumnInfo> openCursor() override {
    next_ = 0;
    return columns;
  }
  bool fetchRow(QVariantList *row, qint64 *) override {
    if (next_ >= table.size()) return false;
    ++fetches;
    if (row) *row = table.at(next_);
    ++next_;
    return true;
  }
  void closeCursor() override {
    if (failClose) throw EDatabaseError("the cursor would not close");
  }
  void applyChange(TUpdateKind kind, const QVariantList &newRow, const QVariantList &oldRow,
                   qint64 &) override {
    if (failWrites > 0) {
      --failWrites;
      throw EDBEngineError("Key violation", {TDBError{9729, 38, 1, 0, "Key violation"}});
    }
    const char *name = kind == TUpdateKind::ukInsert   ? "insert"
                       : kind == TUpdateKind::ukModify ? "modify"
                                                       : "delete";
    const QVariantList &row = kind == TUpdateKind::ukInsert ? newRow : oldRow;
    writes << QString("%1 %2").arg(QLatin1String(name), row.value(0).toString());
  }

 private:
  int next_ = 0;
};

// Records the events of a dataset by name, in the order they fire.
struct EventLog {
  QStringList events;
  void attach(TDataSet &ds) {
    auto rec = [this](const char *name) {
      return [this, name](TDataSet *) { events << QLatin1String(name); };
    };
    ds.BeforeOpen = rec("BeforeOpen");
    ds.AfterOpen = rec("AfterOpen");
    ds.BeforeClose = rec("BeforeClose");
    ds.AfterClose = rec("AfterClose");
    ds.BeforeInsert = rec("BeforeInsert");
    ds.OnNewRecord = rec("OnNewRecord");
    ds.AfterInsert = rec("AfterInsert");
    ds.BeforeEdit = rec("BeforeEdit");
    ds.AfterEdit = rec("AfterEdit");
    ds.BeforePost = rec("BeforePost");
    ds.AfterPost = rec("AfterPost");
    ds.BeforeCancel = rec("BeforeCancel");
    ds.AfterCancel = rec("AfterCancel");
    ds.BeforeDelete = rec("BeforeDelete");
    ds.AfterDelete = rec("AfterDelete");
    ds.BeforeScroll = rec("BeforeScroll");
    ds.AfterScroll = rec("AfterScroll");
  }
  QString take() {
    const QString s = events.join(' ');
    events.clear();
    return s;
  }
};

}  // namespace qz::test
