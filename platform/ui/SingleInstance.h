#pragma once
// One running instance per user: a local server under a fixed name stands in for the named
// mutex, and a connection to it stands in for finding the running instance's window.
#include <QObject>
#include <QString>

class QLocalServer;

namespace qz {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(QObject *parent = nullptr);
  ~SingleInstance() override;

  // Becomes the running instance under `name`. False when another instance already runs under
  // it; true also when the name cannot be used at all, so that the program still starts.
  bool claim(const QString &name);
  // Asks the instance running under `name` to bring itself to the front. False when none
  // answers.
  static bool activateRunning(const QString &name);
  // Where the server of `name` lives: the user's runtime folder when there is one.
  static QString serverPath(const QString &name);

  // The claim of the program as a whole, made by its start before it shows or opens anything
  // and held until the process ends. The first call claims; later calls with the same name
  // answer what the first one found. A request to come to the front brings the window the user
  // works in to the front (the modal one, else the main window, else the splash).
  static bool claimForProcess(const QString &name);
  // Whether this process holds `name` by claimForProcess.
  static bool processHolds(const QString &name);

 signals:
  // Another instance asked this one to come to the front.
  void activationRequested();

 private:
  void acceptConnections();
  QLocalServer *server_ = nullptr;
};

}  // namespace qz
