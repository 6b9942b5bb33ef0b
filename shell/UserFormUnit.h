#pragma once
// The user editor "用户管理": the users of the program (page "用户列表") and their rights per
// program (page "用户权限"), where each tick is written at once and a box is offered only for
// a right the program has. An administrator can be neither disabled nor deleted; a deleted
// user's rights go with the user; closing the window removes the rows of users that no longer
// exist. New users get the initial password (stored as a hash); no password is ever shown.
#include <QPointer>

#include "library/QZNDBGridUnit.h"
#include "shell/QZDFormUnit.h"
#include "shell/UserListReport.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QWidget;
class TDataSource;
class TFindSimpleFormDialog;
class TQZDBComboBox;
class TQZDBEdit;
class TQZDBLookupComboBox;
class TQZDBLookupListBox;
class TQZNDBGrid;
class TQZPageControl;
class TQuery;

class TUserForm : public TQZDForm {
  Q_OBJECT

 public:
  explicit TUserForm(QWidget *owner = nullptr);
  ~TUserForm() override;

  TQuery *SYS_COMPOSE_TABLEQuery;
  TQuery *SYS_PROGRAM_TABLEQuery;
  TDataSource *SYS_COMPOSE_TABLE_DS;
  TDataSource *SYS_PROGRAM_TABLE_DS;
  TFindSimpleFormDialog *FindSimpleFormDialog;
  TQZPageControl *PageControl1;
  QWidget *SheetUser;
  QWidget *SheetUserRight;
  // Sheet "用户列表".
  QLabel *Label1;
  QLabel *Label2;
  QLabel *Label3;
  QLabel *Label4;
  TQZDBEdit *QZDBEdit1;          // USE_ID
  TQZDBEdit *QZDBEdit2;          // USE_NAME
  TQZDBComboBox *QZDBComboBox1;  // STOP_RIGHT
  TQZDBEdit *QZDBEdit3;          // NOTE
  // "初始口令": sets the password that users added from now on receive (never shown).
  QPushButton *ButtonInitialPassword;
  TQZNDBGrid *DBGrid1;
  // Sheet "用户权限".
  QLabel *Label5;
  QLabel *Label6;
  QLabel *Label7;
  TQZDBLookupListBox *QZDBListBoxUser;
  TQZDBLookupComboBox *QZDBComboBoxCompose;
  TQZDBLookupListBox *QZDBListBoxProgram;
  QWidget *Panel6;
  QPushButton *SpeedButton3;  // "全选"
  QPushButton *SpeedButton4;  // "反选"
  QGroupBox *GroupBox1;       // "权限"
  QCheckBox *CB1;             // edit (ADD_RIGHT)
  QCheckBox *CB2;             // browse
  QCheckBox *CB3;             // print
  QCheckBox *CB4;             // check (hidden)
  QCheckBox *CB5;             // documents and pictures
  QLabel *NoteLabel;
  // The user list report.
  TUserListReport RepUser;

  void FormShow() override;
  void button_addClick(QObject *sender) override;
  void button_editClick(QObject *sender) override;
  void button_saveClick(QObject *sender) override;
  void button_deleteClick(QObject *sender) override;
  void button_findClick(QObject *sender);
  void button_printClick(QObject *sender);
  // Opens "新用户的初始口令"; not while a row is being edited.
  void ButtonInitialPasswordClick();
  void RepUserPreview();
  void QueryBeforePost(TDataSet *dataSet);
  void DBGrid1ApplyCellAttr(QObject *sender, TField *field, TCanvas &canvas, TGridDrawState state);
  void PageControl1Change();
  void DSStateChange(QObject *sender);

  // The rights page.
  void QZDBComboBoxComposeClick();
  void QZDBListBoxUserClick();
  void QZDBListBoxProgramClick();
  void CheckSelect();
  void checked_cancel();
  void checked_enabled();
  void CB1Click();
  void CB2Click();
  void CB3Click();
  void CB4Click();
  void CB5Click();
  void SpeedButton3Click();
  void SpeedButton4Click();

  // The (user, group, program) whose rights the boxes show, and whether they show them.
  QString RightUserId() const { return rightUserId_; }
  QString RightGroupId() const { return rightGroupId_; }
  QString RightProgramId() const { return rightProgramId_; }
  bool RightsLoaded() const { return loaded_; }
  bool AddingNewUser() const { return newUser_; }

  // The tables whose rows of users that no longer exist are removed when the window closes.
  static const QStringList &UserRowTables();

 protected:
  void FormCreate() override;
  void FormClose(TCloseAction &action) override;
  void FormActivate() override;

 private:
  void buildUserSheet();
  void buildRightSheet();
  void setUpDescriptions();
  void setUpUpdateTexts();
  bool currentUserIsAdministrator() const;
  QString currentUserId() const;
  // Writes one right of the remembered group and program for the current user row.
  void writeRight(int rightIndex, bool on);
  // A box toggled by the program without its handler writing.
  void setQuietly(QCheckBox *box, bool checked);

  QString rightUserId_, rightGroupId_, rightProgramId_;
  bool loaded_ = false;
  bool updating_ = false;
  bool userClicked_ = false;
  bool programClicked_ = false;
  bool newUser_ = false;
};
