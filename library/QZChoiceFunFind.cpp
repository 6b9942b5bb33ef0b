// The counted open of the choice functions' unit: a dataset reopened under the progress window.
#include "library/QZChoiceFun.h"
#include "library/QZFun.h"
#include "library/QZThreadUnit.h"
#include "platform/db/DataSet.h"
#include "platform/ui/ScreenCursor.h"

namespace {

// The number of rows of an open query, counted by the database when it can be: fetching every
// row of a large result only to count it would hold all of them in memory.
int countRows(TDataSet *dataSet) {
  if (auto *query = qobject_cast<TQuery *>(dataSet); query && query->Params().Count() == 0) {
    QString sql = query->SQLText().trimmed();
    while (sql.endsWith(';')) sql.chop(1);
    try {
      return int(
          GetSqlNumber(query->DatabaseName, QStringLiteral("SELECT COUNT(*) FROM (") + sql + ")"));
    } catch (const std::exception &) {
      // A text the count cannot wrap: count the rows themselves.
    }
  }
  return dataSet->RecordCount();
}

}  // namespace

void RunCountedOpen(TDataSet *dataSet, const std::function<void()> &reopen) {
  qz::setScreenCursor(qz::ScreenCursor::SQLWait);
  TQZThread thread;
  thread.Caption = QStringLiteral("正在读取数据，请稍候.....");
  thread.Kind = crFind;
  thread.Start();
  try {
    reopen();
  } catch (...) {
    thread.Finish();
    qz::setScreenCursor(qz::ScreenCursor::Default);
    throw;
  }
  thread.Finish();
  qz::setScreenCursor(qz::ScreenCursor::Default);
  if (dataSet->Active() && !dataSet->IsEmpty()) {
    dataSet->Next();
    dataSet->Prior();
    ShowPromptMessageFor(nullptr, QStringLiteral("共找到 ") + QString::number(countRows(dataSet)) +
                                      QStringLiteral(" 个符合条件的纪录"));
  } else {
    ShowPromptMessageFor(nullptr, QStringLiteral("没有找到符合条件的纪录"));
  }
}
