#pragma once
// The one road that every message box and modal dialog takes. A test installs a responder
// that answers instead of the user, so nothing blocks and every text can be checked.
#include <QString>

class QWidget;
class QDialog;

namespace qz {

// Modal results, numbered as the windows read them.
enum ModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

struct MessageRequest {
  QString title;
  QString text;
  MessageIcon icon = MessageIcon::Information;
  MessageButtons buttons = MessageButtons::Ok;
  QWidget *owner = nullptr;  // the active window when null
  bool stayOnTop = true;
};

class ModalResponder {
 public:
  virtual ~ModalResponder() = default;
  // Answers a message box with a ModalResult.
  virtual int message(const MessageRequest &request) = 0;
  // Runs a modal dialog in place of exec(): may fill and press its controls, returns the result.
  virtual int dialog(QDialog &dialog) = 0;
};

// Shows a message box (or asks the responder) and returns the ModalResult of the button pressed.
int showMessageBox(const MessageRequest &request);
// Runs a modal dialog (or hands it to the responder) and returns its result code.
int execDialog(QDialog &dialog);

void setModalResponder(ModalResponder *responder);
ModalResponder *modalResponder();

}  // namespace qz
