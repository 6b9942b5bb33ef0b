#include "shell/DMUnit.h"

#include "library/QZFun.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"
#include "platform/core/AppPaths.h"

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

QString AliasMissingMessage() {
  // What this program needs, said where the user can act on it: the alias in the alias store.
  return QStringLiteral("1.没有找到软件设置的数据库连接参数：别名存储文件") +
         qz::paths::aliasFile() + QStringLiteral("中没有数据库别名VeltrumLink。") +
         QStringLiteral("\n\r") +
         QStringLiteral(
             "2.本系统需要这个别名指向数据目录（在[VeltrumLink]下写PATH=数据目录）。"
             "用程序的运行命令scripts/run启动时，它会建立默认的数据目录和这个别名；"
             "如果有录入的数据，不要删除以前的数据目录，把别名指向它，"
             "或者用最新的数据备份恢复数据。");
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
  ShowPromptMessage(AliasMissingMessage());
  TerminateRequested = true;
}
