#pragma once
// The data module: the owner of the program's one database connection.
#include <QObject>
#include <QString>

class TDatabase;

// Set by the data module when the database alias is missing: the program then ends.
extern bool TerminateRequested;

class TDM : public QObject {
  Q_OBJECT

 public:
  // Creates MainDatabase and runs DataModuleCreate.
  explicit TDM(QObject *owner = nullptr);
  ~TDM() override;

  // Alias "VeltrumLink", database name "QZVeltrumDataBase", no login prompt.
  TDatabase *MainDatabase = nullptr;

  // Checks that the alias exists; without it tells the user how to repair the installation
  // and asks the program to end.
  void DataModuleCreate();
};

// What the start says when the alias is missing, before it ends.
QString AliasMissingMessage();

// The program's data module, while it lives.
extern TDM *DM;
