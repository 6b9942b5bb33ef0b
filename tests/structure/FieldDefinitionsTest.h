#pragma once
// The field definitions of a record level, archives or items, as the tables shared by both
// levels drive them: rows written and read back without the level's column prefix, the
// definitions query as the level's list opens it, the level's window shown over it, and a
// position clicked with its row editor handed to the test through the scripted responder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <functional>
#include <memory>

#include "library/QZEditUnit.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Messages.h"
#include "structure/FieldDefinitionEditorForm.h"
#include "structure/FieldDefinitions.h"
#include "structure/SelectArchiveDetailFieldFormUnit.h"
#include "structure/SelectArchiveFieldFormUnit.h"
#include "structure/SetArchiveDetailFieldFormUnit.h"
#include "structure/SetArchiveFieldFormUnit.h"
#include "tests/library/ModalScripts.h"
#include "tests/structure/support/DetailDefinitionTest.h"

namespace qz::test {

enum class Level { Archive, Item };

inline std::string levelName(const ::testing::TestParamInfo<Level> &info) {
  return info.param == Level::Archive ? "Archives" : "Items";
}

class FieldDefinitionsTest : public DetailDefinitionTest {
 protected:
  using Editor = TFieldDefinitionEditorForm;
  using Window = TFieldDefinitionsForm;

  explicit FieldDefinitionsTest(Level kind = Level::Item) : kind_(kind) {}

  void SetUp() override {
    DetailDefinitionTest::SetUp();
    IsSystemAdmin = true;
  }
  void TearDown() override {
    form_.reset();
    query_.reset();
    DetailDefinitionTest::TearDown();
  }

  bool archives() const { return kind_ == Level::Archive; }
  const qz::fielddefinitions::DefinitionLevel &level() const {
    return archives() ? qz::fielddefinitions::archiveLevel() : qz::fielddefinitions::itemLevel();
  }
  QString table() const { return level().Table; }
  // A slot column of the level: "TEXT_FIELD3" or "DETAIL_TEXT_FIELD3".
  QString col(const QString &stem) const { return level().Prefix + stem; }
  QString unprefixed(const QString &column) const {
    return column.startsWith(level().Prefix) ? column.mid(level().Prefix.size()) : column;
  }

  void add(const QString &stem, const QString &caption, const QString &type,
           const QString &findType, int order, const QString &orderType = QString(),
           const QVariant &iteration = QVariant()) {
    addDefinitionTo(table(), col(stem), caption, type, findType, order, orderType, iteration);
  }
  // The id, the name and the note, as the level's list writes them into an empty table.
  void addSeedRows() {
    add("ARCHIVE_ID", "资料编号", "String", "T", 1);
    add("ARCHIVE_NAME", "资料名称", "String", "T", 2);
    add("TEXT_NOTE", "备注", "String", "T", 21);
  }
  void run(const QString &sql) { db().Execute(sql); }

  // Every row as "FIELD_NAME|caption|type|width|display width|find type|order type|order|
  // iteration", the column without the level's prefix, in FIELD_NAME order.
  QStringList definitions() {
    QStringList out;
    for (const auto &r : rows("SELECT FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, FIELD_WIDTH, "
                              "FIELD_DISPLAY_WIDTH, FIELD_FIND_TYPE, FIELD_ORDER_TYPE, "
                              "FIELD_ORDER, FIELD_ITERATION FROM " +
                              table() + " ORDER BY FIELD_NAME")) {
      QStringList cells;
      for (const QVariant &v : r) cells << v.toString();
      cells[0] = unprefixed(cells[0]);
      out << cells.join('|');
    }
    return out;
  }
  // The columns standing at a position, without the prefix.
  QStringList namesAt(int position) {
    QStringList out;
    for (const QString &name : column("SELECT FIELD_NAME FROM " + table() +
                                      " WHERE FIELD_ORDER = " + QString::number(position)))
      out << unprefixed(name);
    return out;
  }

  // The level's list's own open query over the definitions.
  TQuery *definitionsQuery() {
    query_ = std::make_unique<TQuery>();
    query_->DatabaseName = QString::fromLatin1(qz::db::MainDatabaseName);
    query_->SetSQLText("SELECT * FROM " + table() + " ORDER BY FIELD_ORDER");
    query_->Open();
    return query_.get();
  }
  std::unique_ptr<Window> makeWindow() const {
    if (archives()) return std::make_unique<TSetArchiveFieldForm>();
    return std::make_unique<TSetArchiveDetailFieldForm>();
  }
  // The window shown over the definitions as they stand now.
  Window &openWindow() {
    form_ = makeWindow();
    form_->DoCreate();
    form_->DefinitionsQuery = definitionsQuery();
    form_->show();
    return *form_;
  }

  // Clicks the button of a position; its editor is shown and handed to `drive`. The editor's
  // modal result.
  int clickPosition(Window &form, int position, const std::function<void(Editor &)> &drive) {
    int result = -1;
    bool opened = false;
    responder().onDialog([&](QDialog &dialog) {
      auto *editor = dynamic_cast<Editor *>(&dialog);
      EXPECT_TRUE(editor) << "not the definition editor";
      if (!editor) return int(qz::mrCancel);
      EXPECT_EQ(&editor->Level(), &level());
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
  static void choose(QComboBox *list, const QString &text) { chooseEntry(list, text); }
  // Types a text key by key, Chinese included.
  static void typeText(QWidget *widget, const QString &text) {
    for (const QChar ch : text)
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
  static void typeCaption(Editor &editor, const QString &caption) {
    editor.QZEdit1->clear();
    typeText(editor.QZEdit1, caption);
  }

  Level kind_;
  std::unique_ptr<TQuery> query_;
  std::unique_ptr<Window> form_;
};

// The tables run on both levels.
class LevelTest : public FieldDefinitionsTest, public ::testing::WithParamInterface<Level> {
 protected:
  LevelTest() : FieldDefinitionsTest(GetParam()) {}
};

#define QZ_BOTH_LEVELS(Suite)                                                                      \
  INSTANTIATE_TEST_SUITE_P(, Suite,                                                                \
                           ::testing::Values(::qz::test::Level::Archive, ::qz::test::Level::Item), \
                           ::qz::test::levelName)

}  // namespace qz::test
