#pragma once
// Fixture of the attachment windows: the archive browser's fixture with its archives, the
// store folder and a shared temporary folder of this test, the items of 发文登记 (A2) as an
// item list would hold them, a clock fixed at 2024-06-15 09:30, files to choose, and the four
// lists opened as their callers open them but shown without a modal loop, so that the test
// drives them directly. The editors and every dialog come through the responder; the desktop's
// handler only records what it was asked to open.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "library/DataFileStore.h"
#include "library/OpenDirFormUnit.h"
#include "library/QZThreadUnit.h"
#include "library/ShowPictureFormUnit.h"
#include "library/TQZThreadFormUnit.h"
#include "platform/core/Clock.h"
#include "platform/ui/DesktopOpen.h"
#include "records/EditAttachmentFormUnit.h"
#include "records/SelectAttachmentsFormUnit.h"
#include "tests/library/ModalScripts.h"
#include "tests/records/BrowserTest.h"
#include "tests/shell/support/FindScripts.h"

namespace qz::test {

class AttachmentTest : public BrowserTest {
 protected:
  using Design = TSelectAttachmentsForm::Design;

  void SetUp() override {
    BrowserTest::SetUp();
    setClock(QDateTime(QDate(2024, 6, 15), QTime(9, 30)));
    addFixture();
    store = DataRootDir + "/DataFile";
    ASSERT_TRUE(QDir().mkpath(store));
    sharedTemp = tempPath() + "/shared-tmp";
    ASSERT_TRUE(QDir().mkpath(sharedTemp));
    TempDir = sharedTemp + "/";
    chosenFolder = tempPath() + "/chosenFolder";
    ASSERT_TRUE(QDir().mkpath(chosenFolder));
    qz::desktop::setOpenHandler([this](const QString &target) {
      opened << target;
      openedContent << read(target);
      return true;
    });
    DetailFieldCaptions[DetailCaptionIndex("DETAIL_ARCHIVE_ID")] = "资料编号";
    DetailFieldCaptions[DetailCaptionIndex("DETAIL_ARCHIVE_NAME")] = "资料名称";
    addItem("C1", "A2", "0001", "请示");
    addItem("C2", "A2", "0002", "批复");
    addItem("C3", "A2", "0003", "通知");
  }
  void TearDown() override {
    // The step of a batch holds the test body's locals: it must not run once the body is gone.
    during.reset();
    list.reset();
    items.reset();
    qz::desktop::setOpenHandler(nullptr);
    qz::clock::reset();
    BrowserTest::TearDown();
  }

  void setClock(const QDateTime &moment) {
    now = moment;
    qz::clock::setFixed(moment);
    RefreshToday();
  }
  static void write(const QString &path, const QByteArray &content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
  }
  static QByteArray read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // A file the user may choose.
  QString source(const QString &name, const QByteArray &content) {
    const QString path = chosenFolder + "/" + name;
    write(path, content);
    return path;
  }
  QString storePath(const QString &id) const { return store + "/" + id; }
  QByteArray stored(const QString &id) const { return read(storePath(id)); }
  bool inStore(const QString &id) const {
    const QFileInfo info(storePath(id));
    return info.exists() || info.isSymLink();
  }
  QStringList storeEntries() const {
    return QDir(store).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                 QDir::Name);
  }

  void addItem(const QString &record, const QString &archive, const QString &number,
               const QString &name) {
    db().Execute(
        "INSERT INTO QZ_ARCHIVE_DETAIL_TABLE (DETAIL_RECORD_ID, ARCHIVE_RECORD_ID, "
        "DETAIL_ARCHIVE_ID, DETAIL_ARCHIVE_NAME) VALUES (:R, :A, :I, :N)",
        {{"R", record}, {"A", archive}, {"I", number}, {"N", name}});
  }
  // A row of an attachment table, with a stored file when `content` is given.
  void addAttachment(const Design &design, const QString &owner, const QString &id,
                     const QString &title, int order, const QByteArray *content = nullptr) {
    const qz::archiverecords::AttachmentTable &t =
        *qz::archiverecords::attachmentTable(design.Table);
    db().Execute(
        "INSERT INTO " + t.Table + " (" + t.OwnerColumn + ", " + t.IdColumn + ", " + t.TitleColumn +
            ", " + t.OrderColumn +
            ", CREATE_NAME, CREATE_DATE) VALUES (:O, :I, :T, :N, '李四', '2024-01-02')",
        {{"O", owner}, {"I", id}, {"T", title.isEmpty() ? QVariant() : title}, {"N", order}});
    if (content) write(storePath(id), *content);
  }
  void addAttachment(const Design &design, const QString &owner, const QString &id,
                     const QString &title, int order, const QByteArray &content) {
    addAttachment(design, owner, id, title, order, &content);
  }

  // The items of an archive, as the item list holds them, on item `record`.
  TDataSet *itemsOn(const QString &record) {
    items = std::make_unique<TQuery>();
    items->DatabaseName = qz::db::MainDatabaseName;
    items->SetSQLText(
        "SELECT * FROM QZ_ARCHIVE_DETAIL_TABLE WHERE ARCHIVE_RECORD_ID = 'A2' ORDER BY "
        "DETAIL_ARCHIVE_ID");
    items->Open();
    EXPECT_TRUE(items->Locate("DETAIL_RECORD_ID", {record})) << record.toStdString();
    return items.get();
  }
  // The browser on archive `record`.
  TDataSet *archiveOn(const QString &record) {
    if (!form) openAll();
    EXPECT_TRUE(form->Query->Locate("ARCHIVE_RECORD_ID", {record})) << record.toStdString();
    return form->Query;
  }
  // The window of a design over its owner's current row, as its caller opens it.
  TSelectAttachmentsForm *openList(const Design &design, TDataSet *owner, bool readOnly = false) {
    if (&design == &TSelectAttachmentsForm::MasterFiles())
      list.reset(TForm::Create<TSelectArchivesMasterFileForm>(nullptr));
    else if (&design == &TSelectAttachmentsForm::MasterPictures())
      list.reset(TForm::Create<TSelectArchiveMasterPictureForm>(nullptr));
    else if (&design == &TSelectAttachmentsForm::DetailFiles())
      list.reset(TForm::Create<TSelectArchivesDetailFileForm>(nullptr));
    else
      list.reset(TForm::Create<TSelectArchiveDetailPictureForm>(nullptr));
    list->OwnerDataSet = owner;
    if (readOnly) list->MakeReadOnly();
    list->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    QApplication::processEvents();
    return list.get();
  }
  // A design's window on the owner the tests use for it: 发文登记 (A2) or its item 批复 (C2).
  TSelectAttachmentsForm *openOnOwner(const Design &design, bool readOnly = false) {
    return openList(design, design.OfItems ? itemsOn("C2") : archiveOn("A2"), readOnly);
  }
  static QString ownerOf(const Design &design) { return design.OfItems ? "C2" : "A2"; }
  static QString prefixOf(const Design &design) {
    return qz::archiverecords::attachmentTable(design.Table)->IdPrefix;
  }
  static QList<const Design *> designs() {
    return {&TSelectAttachmentsForm::MasterFiles(), &TSelectAttachmentsForm::MasterPictures(),
            &TSelectAttachmentsForm::DetailFiles(), &TSelectAttachmentsForm::DetailPictures()};
  }

  // A column of the rows the list shows, in its order.
  QStringList shown(const QString &field) { return columnTexts(list->Query, field); }
  QStringList ids() { return shown(list->Table().IdColumn); }
  QStringList titles() { return shown(list->Table().TitleColumn); }
  // A column of the stored rows of a design's table, in id order.
  QStringList storedRows(const Design &design, const QString &columns) {
    const auto &t = *qz::archiverecords::attachmentTable(design.Table);
    return column("SELECT " + columns + " FROM " + t.Table + " ORDER BY " + t.IdColumn);
  }

  // --- answering the windows the lists and editors open ---------------------------------------
  // The next file dialog chooses `files` (one, or several of one folder), or is cancelled;
  // `whenShown` runs while it is open.
  void onFiles(const QStringList &files, QString *filter = nullptr,
               std::function<void()> whenShown = {}) {
    responder().onDialog([files, filter, whenShown](QDialog &d) {
      auto *dialog = qobject_cast<QFileDialog *>(&d);
      EXPECT_NE(dialog, nullptr) << "not the file dialog";
      if (!dialog) return int(QDialog::Rejected);
      if (filter) *filter = dialog->nameFilters().join("|");
      if (whenShown) whenShown();
      if (files.isEmpty()) return int(QDialog::Rejected);
      dialog->setDirectory(QFileInfo(files.first()).absolutePath());
      if (files.size() == 1) {
        dialog->selectFile(QFileInfo(files.first()).fileName());
      } else {
        QStringList quoted;
        for (const QString &f : files) quoted << "\"" + QFileInfo(f).fileName() + "\"";
        dialog->selectFile(quoted.join(' '));
      }
      return int(QDialog::Accepted);
    });
  }
  // The next save dialog: what it proposes, then `path` (or cancel for '').
  void onSave(const QString &path, QString *proposed = nullptr) {
    responder().onDialog([path, proposed](QDialog &d) {
      auto *dialog = qobject_cast<QFileDialog *>(&d);
      EXPECT_NE(dialog, nullptr) << "not the save dialog";
      if (!dialog) return int(QDialog::Rejected);
      EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
      EXPECT_TRUE(dialog->nameFilters().join("").isEmpty() ||
                  dialog->nameFilters() == QStringList({"All Files (*)"}));
      if (proposed) *proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
      if (path.isEmpty()) return int(QDialog::Rejected);
      dialog->selectFile(path);
      return int(QDialog::Accepted);
    });
  }
  // The next folder chooser answers `folder`, or is cancelled for ''.
  void onFolder(const QString &folder) {
    responder().onDialog([folder](QDialog &d) {
      auto *chooser = qobject_cast<TDirOpenForm *>(&d);
      EXPECT_NE(chooser, nullptr) << "not the folder chooser";
      if (!chooser || folder.isEmpty()) return int(qz::mrCancel);
      EXPECT_EQ(chooser->windowTitle(), QString("选择要保存的目录"));
      chooser->Edit1->setText(folder);
      return int(qz::mrOk);
    });
  }
  // The next choice window offers `offered` under "操作选择窗口" and answers `item` (0 cancels).
  void onChoice(const QStringList &offered, int item) {
    responder().onDialog([offered, item](QDialog &d) {
      auto *choice = qobject_cast<TRadioChoiceForm *>(&d);
      EXPECT_NE(choice, nullptr) << "not the choice window";
      if (!choice) return int(qz::mrCancel);
      EXPECT_EQ(choice->windowTitle(), QString("操作选择窗口"));
      EXPECT_EQ(choice->RadioGroup->Items(), offered);
      if (item == 0) return int(qz::mrCancel);
      choice->RadioGroup->SetItemIndex(item - 1);
      choice->Button_ok->click();
      return choice->result();
    });
  }
  // The next picture viewer: its caption is recorded.
  void onViewer(QString *caption) {
    responder().onDialog([caption](QDialog &d) {
      auto *viewer = qobject_cast<TShowPictureForm *>(&d);
      EXPECT_NE(viewer, nullptr) << "not the picture viewer";
      if (viewer) *caption = viewer->windowTitle();
      return int(qz::mrCancel);
    });
  }
  // The next editor is shown and worked by `drive` while it is open.
  template <class Editor>
  void onEditor(std::function<void(Editor &)> drive) {
    responder().onDialog(shownWindow([drive](QDialog &d) {
      auto *editor = qobject_cast<Editor *>(&d);
      ASSERT_NE(editor, nullptr) << "not the expected editor";
      QApplication::processEvents();
      drive(*editor);
    }));
  }
  // Runs `step` each time the event loop turns while a batch runs (the batches let events run
  // before every row): the test's way to act in the middle of one.
  void duringBatch(std::function<void()> step) {
    during = std::make_unique<QTimer>();
    during->setInterval(0);
    QObject::connect(during.get(), &QTimer::timeout, [step] { step(); });
    during->start();
  }
  // A key where the window's focus is.
  static void press(QWidget *window, int k) {
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key(k));
    QApplication::processEvents();
  }
  // Picture files the viewer can read.
  QByteArray jpeg() const {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
  }

  std::unique_ptr<TSelectAttachmentsForm> list;
  std::unique_ptr<TQuery> items;
  std::unique_ptr<QTimer> during;
  QString store, sharedTemp, chosenFolder;
  QDateTime now;
  QStringList opened;
  QList<QByteArray> openedContent;
};

}  // namespace qz::test
