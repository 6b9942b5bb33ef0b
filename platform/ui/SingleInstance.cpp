#include "platform/ui/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

#include "platform/ui/Application.h"

namespace qz {
namespace {

const QByteArray kActivate = "activate\n";
constexpr int kTimeoutMs = 1000;

struct ProcessClaim {
  QString name;
  bool held = false;
  QPointer<SingleInstance> instance;
  // The window the user last worked in, which comes up over the main window.
  QPointer<QWidget> lastActive;
};

ProcessClaim &processClaim() {
  static ProcessClaim claim;
  return claim;
}

void bringToFront(QWidget *window) {
  if (window->isMinimized()) window->showNormal();
  window->raise();
  window->activateWindow();
}

// The window the user works in comes up: the main window, the window last worked in over it,
// and a modal window over both; before there is a main window, the window the start shows.
void bringProgramToFront() {
  QWidget *main = app::mainForm();
  const bool mainShown = main && main->isVisible();
  if (mainShown) {
    bringToFront(main);
    // The windows the main window owns (its function windows) stay above it.
    for (QWidget *window : QApplication::topLevelWidgets()) {
      if (window != main && window->isVisible() && window->parentWidget() == main &&
          !window->inherits("QMenu"))
        window->raise();
    }
  }
  QWidget *last = processClaim().lastActive;
  if (last && last != main && last->isVisible()) bringToFront(last);
  if (QWidget *modal = QApplication::activeModalWidget()) {
    bringToFront(modal);
    return;
  }
  if (mainShown) return;
  for (QWidget *window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && !window->inherits("QMenu")) bringToFront(window);
  }
}

}  // namespace

bool SingleInstance::claimForProcess(const QString &name) {
  ProcessClaim &claim = processClaim();
  if (!claim.name.isNull()) return claim.name == name ? claim.held : false;
  claim.name = name;
  // Owned by the application, so that its server goes before the event loop does.
  claim.instance = new SingleInstance(QCoreApplication::instance());
  claim.held = claim.instance->claim(name);
  if (claim.held) {
    connect(claim.instance, &SingleInstance::activationRequested, claim.instance,
            [] { bringProgramToFront(); });
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance())) {
      connect(application, &QApplication::focusChanged, claim.instance,
              [](QWidget *, QWidget *now) {
                if (now && now->window()) processClaim().lastActive = now->window();
              });
    }
  } else {
    delete claim.instance;
  }
  return claim.held;
}

bool SingleInstance::processHolds(const QString &name) {
  const ProcessClaim &claim = processClaim();
  return claim.held && claim.name == name && claim.instance;
}

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverPath(const QString &name) {
  // The runtime folder belongs to the user alone, so another user's instance never counts.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

bool SingleInstance::claim(const QString &name) {
  const QString path = serverPath(name);
  delete server_;
  server_ = new QLocalServer(this);
  // No socket options: with them the server is bound elsewhere and renamed into place, which
  // would silently take the name over from a running instance.
  if (!server_->listen(path)) {
    if (server_->serverError() != QAbstractSocket::AddressInUseError) return true;
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kTimeoutMs)) {
      probe.abort();
      delete server_;
      server_ = nullptr;
      return false;
    }
    // Left behind by an instance that did not end cleanly.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) return true;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
  return true;
}

void SingleInstance::acceptConnections() {
  while (QLocalSocket *socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto readRequest = [this, socket] {
      if (socket->property("answered").toBool()) return;
      if (socket->bytesAvailable() < kActivate.size()) return;
      if (socket->read(kActivate.size()) == kActivate) {
        socket->setProperty("answered", true);
        emit activationRequested();
      }
    };
    connect(socket, &QLocalSocket::readyRead, this, readRequest);
    readRequest();
  }
}

bool SingleInstance::activateRunning(const QString &name) {
  QLocalSocket socket;
  socket.connectToServer(serverPath(name));
  if (!socket.waitForConnected(kTimeoutMs)) return false;
  socket.write(kActivate);
  const bool written = socket.waitForBytesWritten(kTimeoutMs);
  socket.disconnectFromServer();
  return written;
}

}  // namespace qz
