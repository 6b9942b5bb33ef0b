#include "shell/DMUnit.h"

#include "library/QZFun.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"

bool TerminateRequested = false;
TDM *DM = nullptr;

TDM::TDM(QObject *owner) : QObject(owner) {
  MainDatabase = new TDatabase(this);
  MainDatabase->setObjectName(QStringLiteral("MainDatabase"));
  MainDatabase->AliasName = QString::fromLatin1(qz::db::MainAlias);
  MainDatabase->DatabaseName = QString::fromLatin1(qz::db::MainDatabaseName);
  MainDatabase->LoginPrompt = false;
  MainDatabase->KeepConnection = false;
  if (!DM) DM = this;
  DataModuleCreate();
}

TDM::~TDM() {
  if (DM == this) DM = nullptr;
}

void TDM::DataModuleCreate() {
  if (qz::db::aliasExists(MainDatabase->AliasName)) {
    // Opened exclusively by this one program when the main window connects it.
    MainDatabase->Close();
    MainDatabase->KeepConnection = false;
    MainDatabase->Exclusive = true;
    MainDatabase->HandleShared = false;
    return;
  }
  ShowPromptMessage(QStringLiteral(
      "1.没有找到软件设置的数据库连接参数，如果操作系统是Window7 或 "
      "以上的操作系统，用鼠标右键点桌面软件图标，在弹出的菜单里点属性，点兼容方式，把 "
      "以管理员身份运行此软件 打勾,然后重新打开软件。"
      "\n\r"
      "2.如果打勾后还提示此信息，或者是XP操作系统提示此信息，就要重新安装软件，如果有录入的数"
      "据，不要卸载和删除以前装的软件，换个盘重新安装，不要覆盖以前的软件，安装好后用最新的数据"
      "备份恢复数据"));
  TerminateRequested = true;
}
