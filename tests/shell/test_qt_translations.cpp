// Qt's own dialogs speak the program's language once its Chinese texts are loaded, as the
// program loads them before its first window: the restore's file dialog for one.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "platform/ui/Application.h"
#include "shell/DatabaseBackup.h"
#include "tests/shell/support/MaintenanceTest.h"

namespace {

using qz::test::MaintenanceTest;

class QtTranslationsTest : public MaintenanceTest {};

TEST_F(QtTranslationsTest, TheRestoresFileDialogIsInChinese) {
  ASSERT_TRUE(qz::app::installChineseTranslations())
      << "qtbase_zh_CN is missing: the package qt6-translations-l10n";
  EXPECT_TRUE(qz::app::installChineseTranslations());  // once is enough
  QStringList texts;
  responder().onDialog([&](QDialog &d) {
    d.resize(640, 420);
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    for (QLabel *label : d.findChildren<QLabel *>())
      if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
    for (QAbstractButton *button : d.findChildren<QPushButton *>())
      if (button->isVisible() && !button->text().isEmpty()) texts << button->text();
    qz::test::grabToPng(&d, "restore_file_dialog");
    return int(QDialog::Rejected);
  });
  DatabaseBackup backup;
  EXPECT_FALSE(backup.restoreDatabase());
  responder().verifyAllUsed();
  ASSERT_FALSE(texts.isEmpty());
  for (const QString &text : texts) {
    QString words = text;
    words.remove(QRegularExpression("&[A-Za-z]|\\([A-Za-z]\\)"));  // the access keys
    EXPECT_FALSE(words.contains(QRegularExpression("[A-Za-z]{2}"))) << text.toStdString();
  }
  EXPECT_TRUE(texts.join(' ').contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]")));
}

}  // namespace
