#pragma once
// The base of every data window: the form companion and the input-method component, the
// session's date format set again, colours and dialect handed to the companion, the rights
// fields, the counted lock of the main menu's group while the window is open, and a window that
// frees itself on close. Derived windows create themselves with TForm::Create (or DoCreate
// after construction), set their program names in FormCreate after the inherited one, and call
// the inherited handler first in every handler they override.
#include <QPointer>
#include <QString>

#include "library/QZDataSourceUnit.h"
#include "library/QZFun.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"
#include "shell/QZChildUnit.h"
#include "shell/QZMainUnit.h"
#include "shell/QZSetFormUnit.h"

class QMenuBar;
class QToolBar;
class TDataSet;
class TQZQuery;

namespace qz {
// Sets the session's date separator "-", short date format "yyyy-mm-dd" and two-digit-year
// window 70, as every window base does when it is created.
void setSessionDateFormats();
// What every window base gives its companion at creation: the program's database, the session's
// language, colours and dialect; the session's date formats are set again.
void giveSessionToCompanion(TQZChild &child);
// What a window's rights grant on its data source: add, edit and delete by the add right, print
// by the print right, check by the verify right.
DataSourceRights dataSourceRights(const TRightData &rights);
// OK of the modal lists and editors: with a row in `rows` the window closes with OK; without one
// the prompt "必须选择一个记录", and the window stays open.
void closeWithChosenRow(TForm &form, const TDataSet *rows);
}  // namespace qz

class TQZBaseForm : public TForm {
  Q_OBJECT

 public:
  explicit TQZBaseForm(QWidget *owner = nullptr);
  // A form freed directly runs its companion's destruction step first.
  ~TQZBaseForm() override;

  TQZChild *QZChild;
  TQZSetForm *QZSetForm;

  // The program group (COMPOSE_NAME) and program (PROGRAM_NAME) whose rights the window reads.
  QString ProgramGroupName;
  QString ProgramName;
  // Check mode: set by the check button, cleared by save, add and edit.
  bool IsChecking = false;
  // The current user's rights on the window; all false at creation.
  TRightData Rights;
  // Set by the main window for the windows that lock its menu and tool bar.
  QPointer<QToolBar> MainToolBar;
  QPointer<QMenuBar> MainMenu;
  // True once the window closes.
  bool IsClosing = false;
  // Set by a derived window's FormCreate to lock the second group of main-menu items.
  bool UseSecondMenuGroup = false;
  // The report fields of the window's own print, and a master-detail list whose master part
  // the window fills and that it hands to its sub-lists, which fill the rest. Sized and filled
  // by the derived window.
  TPrintFieldsArray MasterPrintFields;
  TPrintFieldsArray DetailPrintFields;

  // While on (from creation until close) the window's state changes go to the companion.
  bool MessageHook() const { return messageHook_; }

  // The handlers; overrides call the inherited one first.
  virtual void FormShow();
  virtual void FormDestroy();
  virtual void FormKeyDown(int &key, Qt::KeyboardModifiers shift);
  virtual void FormCloseQuery(bool &canClose);

  // Gives the query the session's period ("YYYYMM"), date stamp ("YYYYMMDD"), user, today,
  // focus colour, dialect and the program's database.
  void PrepareQuery(TQZQuery *query);
  // Activates the data source, gives it the window's rights (add, edit and delete by the add
  // right, print, check by the verify right), narrows its buttons by them and gives it the
  // session's colours.
  void PrepareDataSource(TQZDataSource *dataSource);

 protected:
  void FormCreate() override;
  void FormClose(TCloseAction &action) override;

  // Runs a button's handler with the form as the sender, as a function key does: only while
  // the button is enabled (and not hidden when `mustBeVisible`) and has a handler.
  bool PressButton(QAbstractButton *button, bool mustBeVisible = true);
  // Presses the button of a function key as PressButton does; false when the key has none or
  // the button does not run. The key is left to the focused control as well.
  bool PressFunctionKey(int key, const qz::FunctionKeyButtons &buttons, bool mustBeVisible = true);
  // Binds a button's click to a handler of the form.
  template <class Form>
  void Bind(QAbstractButton *button, void (Form::*handler)(QObject *)) {
    qz::bindClick(button, static_cast<Form *>(this), handler);
  }

 private:
  bool menuLocked_ = false;
  bool messageHook_ = false;
  bool fontSet_ = false;
};
