// The designer as the run time and the report preview reach it: a window of the designer for
// each request, made through the factory this unit installs.
#include <QAction>
#include <memory>

#include "reports/ReportDesignFormUnit.h"
#include "reports/ReportDesignerFactory.h"

namespace {

class DesignerWindow : public TReportDesignerWindow {
 public:
  explicit DesignerWindow(QWidget *owner) : form_(std::make_unique<TReportDesignForm>(owner)) {}

  void OpenTemplateFile(const QString &fileName) override { form_->OpenTemplateFile(fileName); }
  void OpenTemplateStream(QIODevice &stream) override { form_->OpenTemplateStream(&stream); }
  void DisablePrintPreview() override { form_->ActionPreview->setEnabled(false); }
  int ShowModal() override { return form_->ShowModal(); }

 private:
  std::unique_ptr<TReportDesignForm> form_;
};

class DesignerFactory : public TReportDesignerFactory {
 public:
  std::unique_ptr<TReportDesignerWindow> CreateDesigner(QWidget *owner) override {
    return std::make_unique<DesignerWindow>(owner);
  }
};

}  // namespace

void InstallReportDesigner() {
  static DesignerFactory factory;
  qz::report::setDesignerFactory(&factory);
}
