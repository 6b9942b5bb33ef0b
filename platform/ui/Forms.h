#pragma once
// The form of the windows, in place of the VCL's: created in two steps (construction builds the
// controls, DoCreate then runs the creation handler once, as the VCL runs OnCreate after the
// whole form exists), a modal result that closes a modally shown form when it is set, a close
// action chosen by the form's close handler (hide, free, minimise or stay), and no dialog keys
// of its own: Enter and Esc reach the form's controls and handlers only.
#include <QDialog>
#include <utility>

enum TCloseAction { caNone, caHide, caFree, caMinimize };

namespace qz {
// Moves a top-level window to the middle of the screen it is on.
void centreOnScreen(QWidget *window);
}  // namespace qz

class TForm : public QDialog {
  Q_OBJECT

 public:
  explicit TForm(QWidget *owner = nullptr, Qt::WindowFlags flags = Qt::Dialog);
  ~TForm() override;

  // Runs FormCreate the first time it is called; later calls do nothing. A form shown before
  // runs it then.
  void DoCreate();
  bool Created() const { return created_; }

  // A new form of a derived class with its creation handler run.
  template <class Form, class... Args>
  static Form *Create(Args &&...args) {
    auto *form = new Form(std::forward<Args>(args)...);
    form->DoCreate();
    return form;
  }

  // 0 while the form is open; setting another value closes a form that is shown (its close
  // query may refuse: the value is then 0 again).
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result);
  // Shows the form modally (through the program's modal seam) and answers its modal result.
  int ShowModal();
  // Asks the form to close: the close query, then FormClose's action.
  void Close();

  void setVisible(bool visible) override;
  void done(int result) override;
  void reject() override;

 protected:
  // The creation handler: derived forms call the inherited one first.
  virtual void FormCreate() {}
  // The close handler; the action starts as caHide.
  virtual void FormClose(TCloseAction &action) { (void)action; }
  // The form became the active window.
  virtual void FormActivate() {}

  bool event(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  bool created_ = false;
  int modalResult_ = 0;
};
