#pragma once
// Driving the detail field definitions window and its editor: the definitions query as the
// detail list opens it, the window shown over it, and a position clicked with its editor handed
// to the test through the scripted responder.
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <functional>
#include <memory>

#include "library/QZEditUnit.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Messages.h"
#include "structure/SelectArchiveDetailFieldFormUnit.h"
#include "structure/SetArchiveDetailFieldFormUnit.h"
#include "tests/structure/support/DetailDefinitionTest.h"

namespace qz::test {

class DetailFieldWindowTest : public DetailDefinitionTest {
 protected:
  using Editor = TSelectArchiveDetailFieldForm;

  void SetUp() override {
    DetailDefinitionTest::SetUp();
    IsSystemAdmin = true;
  }
  void TearDown() override {
    form_.reset();
    query_.reset();
    DetailDefinitionTest::TearDown();
  }

  // The detail list's own open query over the definitions.
  TQuery *definitionsQuery() {
    query_ = std::make_unique<TQuery>();
    query_->DatabaseName = QString::fromLatin1(qz::db::MainDatabaseName);
    query_->SetSQLText("SELECT * FROM SYS_ARCHIVE_DETAIL_FIELD_TABLE ORDER BY FIELD_ORDER");
    query_->Open();
    return query_.get();
  }

  // The window shown over the definitions as they stand now.
  TSetArchiveDetailFieldForm &openWindow() {
    form_ = std::make_unique<TSetArchiveDetailFieldForm>();
    form_->DoCreate();
    form_->DefinitionsQuery = definitionsQuery();
    form_->show();
    return *form_;
  }

  // Clicks the button of a position; its editor is shown and handed to `drive`. The editor's
  // modal result.
  int clickPosition(TSetArchiveDetailFieldForm &form, int position,
                    const std::function<void(Editor &)> &drive) {
    int result = -1;
    bool opened = false;
    responder().onDialog([&](QDialog &dialog) {
      auto *editor = dynamic_cast<Editor *>(&dialog);
      EXPECT_TRUE(editor) << "not the definition editor";
      if (!editor) return int(qz::mrCancel);
      opened = true;
      editor->show();
      drive(*editor);
      result = editor->result();
      return result;
    });
    form.SpeedButton(position)->click();
    EXPECT_TRUE(opened) << "position " << position << " opened no editor";
    return result;
  }

  // Picks an entry of a list as the user does.
  static void choose(QComboBox *list, const QString &text) {
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
  }
  // Types a text key by key, Chinese included.
  static void typeText(QWidget *widget, const QString &text) {
    for (const QChar ch : text)
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
  static void typeCaption(Editor &editor, const QString &caption) {
    editor.QZEdit1->clear();
    typeText(editor.QZEdit1, caption);
  }

  std::unique_ptr<TQuery> query_;
  std::unique_ptr<TSetArchiveDetailFieldForm> form_;
};

}  // namespace qz::test
