#pragma once
// The deletion of outdated data "数据删除选择窗口": the returned loans of one year, the archives
// that match a search condition with everything that hangs on them, or the whole archive
// content with the DataFile folder. Each deletion is one transaction: it is done whole, or,
// when a statement fails or "停止" is pressed, not at all. Stored files are removed only after
// the rows that name them are gone for good.
#include <QStringList>
#include <functional>

#include "shell/QZBaseFormUnit.h"

class QPushButton;
class TDatabase;
class TQZPackTable;
class TQZThread;
class TRadioGroup;
class TYearForm;

class TDeleteDataForm : public TQZBaseForm {
  Q_OBJECT

 public:
  explicit TDeleteDataForm(QWidget *owner = nullptr);
  ~TDeleteDataForm() override;

  TRadioGroup *RadioGroup1;
  QPushButton *Button_ok;
  QPushButton *Button_Close;
  TQZThread *QZThread;
  TQZPackTable *QZPackTable;

  // The year window, made on first use and kept while this window lives.
  TYearForm *YearForm();

  void FormShow() override;
  void FormDestroy() override;
  void Button_okClick();
  void Button_CloseClick();

  // The three deletions as "确定" runs them after its questions. True when the data was
  // deleted (and packed where the deletion packs). A failure before the end undoes everything
  // ("数据删除过程发生错误"); a pack that fails after the rows went says so apart.
  bool DeleteReturnedLoans(int year);
  bool DeleteArchives(const QString &condition);
  bool DeleteAllArchives();

  // Runs before each step of a deletion with the step's number (from 0): where a test presses
  // "停止" or makes a step fail.
  std::function<void(int step)> BeforeStep;

 protected:
  void FormCreate() override;
  void FormClose(TCloseAction &action) override;
  void FormActivate() override;

 private:
  using Step = std::function<bool()>;
  // The steps in one transaction under the progress window; then `afterCommit` and the pack.
  bool runDeletion(const QList<Step> &steps, const std::function<void()> &afterCommit, bool pack);
  TDatabase *database();
  void setBusy(bool busy);

  TYearForm *yearForm_ = nullptr;
};
