/*
 * Gives a data window its session values and ties its life to the companion QZChild. FormCreate
 * hands the companion callbacks that lead back into the virtual show, key, close-query and destroy
 * handlers, so the overrides of derived windows run. The show locks a group of the main menu and
 * the destroy step releases it, with menuLocked_ recording whether there is a lock to give back.
 * Queries and data sources get their session values and rights through the two Prepare methods,
 * which derived windows call once the rights are known.
 */
#include "shell/QZBaseFormUnit.h"

#include <QMenuBar>
#include <QToolBar>

#include "library/QZChoiceFun.h"
#include "library/QZDataSourceUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "library/QZQueryUnit.h"
#include "platform/core/DateFormats.h"
#include "platform/db/Aliases.h"
#include "platform/ui/Messages.h"

// The settings are reached by reference and shared, so this affects date handling beyond the
// window being created.
void qz::setSessionDateFormats() {
  qz::dates::DateSettings &dates = qz::dates::settings();
  dates.separator = QLatin1Char('-');
  dates.shortDateFormat = QStringLiteral("yyyy-mm-dd");
  dates.twoDigitYearWindow = 70;
}

void qz::giveSessionToCompanion(TQZChild &child) {
  child.DataBaseName = QString::fromLatin1(qz::db::MainDatabaseName);
  setSessionDateFormats();
  child.Language = LanguageName;
  child.Color = BrowseColor;
  child.LabelColor = LabelColor;
  child.EditColor = EditColor;
  child.ColorOnFocus = FocusColor;
  child.SqlType = CurrentSqlType;
}

// Edit and delete have no right of their own here. Rights with Add and Print set and Verify clear
// grant add, edit, delete and print, but no check.
qz::DataSourceRights qz::dataSourceRights(const TRightData &rights) {
  return {.Add = rights.Add,
          .Edit = rights.Add,
          .Delete = rights.Add,
          .Print = rights.Print,
          .Check = rights.Verify};
}

void qz::closeWithChosenRow(TForm &form, const TDataSet *rows) {
  if (!rows || rows->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("必须选择一个记录"));
    return;
  }
  form.SetModalResult(qz::mrOk);
}

// CustomizeWindowHint switches off the default title bar hints, so just the listed ones apply and
// there is no maximise button.
TQZBaseForm::TQZBaseForm(QWidget *owner)
    : TForm(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint) {
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  setFont(font);
  QZChild = new TQZChild(this);
  QZChild->setObjectName(QStringLiteral("QZChild"));
  QZChild->SqlType = urStandard;
  QZSetForm = new TQZSetForm(this);
}

// By now the derived parts are gone, so a FormDestroy reached from here is this class's own
// version, not an override.
TQZBaseForm::~TQZBaseForm() {
  if (QZChild) QZChild->DoDestroy();
}

// UseSecondMenuGroup and IsClosing are reset at the end, so a derived FormCreate must set its own
// values after the inherited call. The callbacks are assigned before Attach, so the companion has
// them from the start.
void TQZBaseForm::FormCreate() {
  QZSetForm->DataBaseName = QString::fromLatin1(qz::db::MainDatabaseName);
  qz::giveSessionToCompanion(*QZChild);
  QZChild->OwnOnShow = [this] { FormShow(); };
  QZChild->OwnOnKeyDown = [this](int &key, Qt::KeyboardModifiers shift) {
    FormKeyDown(key, shift);
  };
  QZChild->OwnOnCloseQuery = [this](bool &canClose) { FormCloseQuery(canClose); };
  QZChild->OwnOnDestroy = [this] { FormDestroy(); };
  QZChild->Attach();
  QZSetForm->ApplyImeName(CurrentImeName);
  messageHook_ = true;
  RefreshToday();
  IsClosing = false;
  UseSecondMenuGroup = false;
}

void TQZBaseForm::FormShow() {
  // While the window is open its group's items are locked; they come back once the last
  // window of the group is gone.
  if (MainMenu) {
    // IsClosing doubles as the enable argument: false on a normal show, which locks the group and
    // sets menuLocked_ to true.
    EnableMainMenuByTag(MainToolBar, MainMenu, IsClosing, MainMenuLockCount, MainMenuLockCount2,
                        UseSecondMenuGroup);
    menuLocked_ = !IsClosing;
  }
  // Done on the first show only. The font comes before the size, because the size hint depends on
  // it: a window of 400 by 300 with a hint of 420 by 280 is fixed at 420 by 300.
  if (!fontSet_) {
    fontSet_ = true;
    setFont(QFont(QStringLiteral("宋体"), 9));
    // A single border: the user does not resize the window. Windows with size limits of
    // their own keep them.
    if (minimumSize() != maximumSize() && maximumSize() == QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
      setFixedSize(size().expandedTo(minimumSizeHint()));
  }
}

// The menu lock is not released here but in FormDestroy, which also covers windows that are never
// closed.
void TQZBaseForm::FormClose(TCloseAction &action) {
  action = caFree;
  messageHook_ = false;
  IsClosing = true;
}

void TQZBaseForm::FormDestroy() {
  // Only what the show locked is unlocked, also for a window freed without being closed.
  if (!menuLocked_) return;
  // Cleared before the unlock, so a second run returns above and does not count the lock down
  // twice.
  menuLocked_ = false;
  EnableMainMenuByTag(MainToolBar, MainMenu, true, MainMenuLockCount, MainMenuLockCount2,
                      UseSecondMenuGroup);
}

void TQZBaseForm::FormKeyDown(int &, Qt::KeyboardModifiers) {}

void TQZBaseForm::FormCloseQuery(bool &) {}

void TQZBaseForm::PrepareQuery(TQZQuery *query) {
  if (!query) return;
  qz::setSessionValues(*query, CurrentUserName, TodayText, FocusColor);
  // Must follow setSessionValues, which fills Period. With Period "202403" and today "2024-03-15",
  // mid(8, 2) gives "15" and the stamp is "20240315".
  query->DateStamp = query->Period + TodayText.mid(8, 2);
  query->SqlType = CurrentSqlType;
  query->DatabaseName = QString::fromLatin1(qz::db::MainDatabaseName);
}

// The rights are converted at the time of the call, so Rights must be filled before it, and a
// later change needs another call.
void TQZBaseForm::PrepareDataSource(TQZDataSource *dataSource) {
  if (!dataSource) return;
  qz::prepareDataSource(*dataSource, qz::dataSourceRights(Rights), EditColor, BrowseColor,
                        FocusColor);
}

bool TQZBaseForm::PressButton(QAbstractButton *button, bool mustBeVisible) {
  return qz::pressButton(button, this, mustBeVisible);
}

bool TQZBaseForm::PressFunctionKey(int key, const qz::FunctionKeyButtons &buttons,
                                   bool mustBeVisible) {
  QAbstractButton *button = qz::functionKeyButton(key, buttons);
  return button && PressButton(button, mustBeVisible);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QZBaseFormUnit.cpp"
