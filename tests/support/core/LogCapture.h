#pragma once
// Records what the program logs while it lives, by category, so that a test can see that a
// swallowed failure left its trace.
#include <QList>
#include <QString>
#include <QtGlobal>

namespace qz::test {

class LogCapture {
 public:
  struct Entry {
    QString category;
    QtMsgType type;
    QString message;
  };
  LogCapture() {
    current() = this;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    current() = nullptr;
  }
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;

  const QList<Entry> &entries() const { return entries_; }
  // The messages logged under one category.
  QStringList messages(const QString &category) const {
    QStringList out;
    for (const Entry &e : entries_)
      if (e.category == category) out << e.message;
    return out;
  }

 private:
  static LogCapture *&current() {
    static LogCapture *capture = nullptr;
    return capture;
  }
  static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (LogCapture *capture = current())
      capture->entries_.append(
          {QString::fromLatin1(context.category ? context.category : ""), type, message});
  }

  QtMessageHandler previous_ = nullptr;
  QList<Entry> entries_;
};

}  // namespace qz::test
