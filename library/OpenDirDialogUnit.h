#pragma once
// The folder chooser: Execute shows its window modally, GetDirectory gives the folder chosen
// (with one trailing separator). The window and its last folder live as long as the component.
#include <QObject>
#include <QString>
#include <memory>

class TDirOpenForm;

enum TLanguage { GB, BIG5 };
enum TDialogType { Open, Save };

class TOpenDirDialog : public QObject {
  Q_OBJECT

 public:
  explicit TOpenDirDialog(QObject *owner = nullptr);
  ~TOpenDirDialog() override;

  TLanguage Language = GB;
  TDialogType DialogType = Open;

  // True when the window was closed with "确定".
  bool Execute();
  QString GetDirectory() const;

  TDirOpenForm *Form() const { return form_.get(); }

 private:
  std::unique_ptr<TDirOpenForm> form_;
};
