#pragma once
// How the run time and the report preview reach the template designer without linking it: the
// designer's unit installs a factory here, and they ask it for a designer window when the user
// edits a template ("修改模板", TReportRunTime::EditReport). Without a factory nothing opens.
// Header-only, so that the run time's sources stand on their own.
#include <QString>
#include <memory>

class QIODevice;
class QWidget;

// A designer window made for one modal showing.
class TReportDesignerWindow {
 public:
  virtual ~TReportDesignerWindow() = default;
  // Opens the template file (the run time's edit request).
  virtual void OpenTemplateFile(const QString &fileName) = 0;
  // Opens the template held by `stream` from position 0 (the page a preview shows); "保存"
  // writes it back into the stream. The stream is not owned and outlives the showing.
  virtual void OpenTemplateStream(QIODevice &stream) = 0;
  // The designer's own print preview is not offered (it is opened from a preview).
  virtual void DisablePrintPreview() = 0;
  // Shows the window modally; its modal result.
  virtual int ShowModal() = 0;
};

class TReportDesignerFactory {
 public:
  virtual ~TReportDesignerFactory() = default;
  // A new designer window owned by `owner` (the application when null). The caller frees it
  // after its showing.
  virtual std::unique_ptr<TReportDesignerWindow> CreateDesigner(QWidget *owner) = 0;
};

namespace qz::report {

namespace detail {
inline TReportDesignerFactory *&installedDesignerFactory() {
  static TReportDesignerFactory *factory = nullptr;
  return factory;
}
}  // namespace detail

// Not owned; null takes the factory away.
inline void setDesignerFactory(TReportDesignerFactory *factory) {
  detail::installedDesignerFactory() = factory;
}
inline TReportDesignerFactory *designerFactory() { return detail::installedDesignerFactory(); }

}  // namespace qz::report
