/*
 * Builds the folder chooser's window and keeps the drive box, the folder list and the path edit in
 * step. SetDirectory rebuilds the list but does not emit Change; the double click and the drive
 * box emit it afterwards, and the form then updates the drive box and the edit. Moving the current
 * row only copies that row's path into the edit. OK reads the edit, not the list, so whatever is
 * written there last decides the result.
 */
#include "library/OpenDirFormUnit.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "library/QZFun.h"
#include "platform/ui/Messages.h"

namespace {
// The item text is indented and holds just the folder's name, so the full path is kept under a
// role of its own.
constexpr int kPathRole = Qt::UserRole + 1;
}

TDirectoryListBox::TDirectoryListBox(QWidget *parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The path is copied out of the item before SetDirectory runs, because clear() there deletes the
  // item that was clicked.
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
    SetDirectory(item->data(kPathRole).toString());
    emit Change();
  });
}

// Makes `path` absolute, removes "." and ".." steps, and falls back to the root when the result is
// no folder. It then refills the list and selects the row of the folder itself.
void TDirectoryListBox::SetDirectory(const QString &path) {
  QString dir = QDir::cleanPath(QDir(path).absolutePath());
  if (!QFileInfo(dir).isDir()) dir = QDir::rootPath();
  directory_ = dir;
  clear();

  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  // Passing `this` to the item appends it to the list, which then owns it. The order of the add
  // calls is therefore the order of the rows.
  auto add = [this](const QIcon &icon, const QString &text, const QString &full, int depth) {
    auto *item = new QListWidgetItem(icon, QString(depth * 2, QChar(' ')) + text, this);
    item->setData(kPathRole, full);
    item->setSizeHint(QSize(0, 16));
  };

  // The root, then every folder on the way down to the current one.
  QStringList parts = dir.split('/', Qt::SkipEmptyParts);
  // For /usr/lib the rows are "/", "usr" and "lib" at depths 0, 1 and 2, each indented by two
  // blanks per level. For the root `parts` is empty and only this row is added.
  add(open, QDir::rootPath(), QDir::rootPath(), 0);
  QString full;
  for (int i = 0; i < parts.size(); ++i) {
    full += "/" + parts[i];
    add(open, parts[i], full, i + 1);
  }
  // Taken before the sub-folders are added, while the last row is still the current folder: row 2
  // for /usr/lib, row 0 for the root.
  const int current = count() - 1;
  const QStringList subs =
      QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  // An empty prefix for the root makes its sub-folder "/etc" rather than "//etc".
  const QString prefix = dir == QDir::rootPath() ? QString() : dir;
  for (const QString &sub : subs) add(closed, sub, prefix + "/" + sub, int(parts.size()) + 1);
  setCurrentRow(current);
}

QString TDirectoryListBox::GetItemPath(int index) const {
  const QListWidgetItem *it = item(index);
  return it ? it->data(kPathRole).toString() : QString();
}

TDriveComboBox::TDriveComboBox(QWidget *parent) : QComboBox(parent) {
  addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), QDir::rootPath(), QDir::rootPath());
  addItem(style()->standardIcon(QStyle::SP_DirHomeIcon), QDir::homePath(), QDir::homePath());
  // `activated` fires on the user's choice, not on setCurrentIndex. ShowDriveOf can thus move the
  // box without sending the list back to the top of that drive.
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (!DirList) return;
    DirList->SetDirectory(itemData(index).toString());
    emit DirList->Change();
  });
}

void TDriveComboBox::ShowDriveOf(const QString &path) {
  const QString home = QDir::homePath();
  // The indexes follow the order of the addItem calls in the constructor: 0 is the root, 1 the
  // home folder. The added "/" keeps /home/ab from counting as part of /home/a.
  setCurrentIndex(path == home || path.startsWith(home + "/") ? 1 : 0);
}

TDirOpenForm::TDirOpenForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
  setObjectName("DirOpenForm");
  setFont(QFont(QStringLiteral("宋体"), 9));

  Label1 = new QLabel(QStringLiteral("目录搜寻"), this);
  DriveComboBox1 = new TDriveComboBox(this);
  DriveComboBox1->setObjectName("DriveComboBox1");
  QFont driveFont(QStringLiteral("宋体"));
  driveFont.setPixelSize(14);
  DriveComboBox1->setFont(driveFont);
  DriveComboBox1->setFixedWidth(145);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setArrowType(Qt::UpArrow);
  SpeedButton1->setFixedSize(26, 20);
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  DirectoryListBox1 = new TDirectoryListBox(this);
  DirectoryListBox1->setObjectName("DirectoryListBox1");
  DirectoryListBox1->setMinimumSize(412, 138);
  // Until this link is set, the drive box ignores a choice.
  DriveComboBox1->DirList = DirectoryListBox1;
  Label2 = new QLabel(QStringLiteral("目录名称"), this);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  // It shows the chosen folder and is what the chooser answers: a folder typed into it counts.
  Edit1->setFocusPolicy(Qt::ClickFocus);
  Edit1->setFixedWidth(276);
  button_ok = new QPushButton(QStringLiteral("确定"), this);
  button_ok->setObjectName("button_ok");
  button_close = new QPushButton(QStringLiteral("取消"), this);
  button_close->setObjectName("button_close");
  for (QPushButton *b : {button_ok, button_close}) {
    b->setFixedSize(62, 22);
    // With no default button, Enter in the edit does not press OK or cancel.
    b->setAutoDefault(false);
  }

  auto *top = new QHBoxLayout;
  top->addWidget(Label1);
  top->addSpacing(28);
  top->addWidget(DriveComboBox1);
  top->addSpacing(20);
  top->addWidget(SpeedButton1);
  top->addStretch();
  auto *bottom = new QGridLayout;
  bottom->setHorizontalSpacing(6);
  bottom->setVerticalSpacing(1);
  bottom->addWidget(Label2, 0, 0);
  bottom->addWidget(Edit1, 0, 1);
  bottom->setColumnStretch(2, 1);
  bottom->addWidget(button_ok, 0, 3);
  bottom->addWidget(button_close, 1, 3);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 3, 10, 4);
  layout->setSpacing(5);
  layout->addLayout(top);
  layout->addWidget(DirectoryListBox1, 1);
  layout->addLayout(bottom);
  resize(430, 222);

  connect(DirectoryListBox1, &TDirectoryListBox::Change, this, [this] {
    DriveComboBox1->ShowDriveOf(DirectoryListBox1->Directory());
    showSelectedPath();
  });
  // A click on the row that is already current does not change the row, so this signal is needed
  // as well to replace typed text with that row's path.
  connect(DirectoryListBox1, &QListWidget::itemClicked, this, &TDirOpenForm::showSelectedPath);
  connect(DirectoryListBox1, &QListWidget::currentRowChanged, this,
          &TDirOpenForm::showSelectedPath);
  connect(SpeedButton1, &QToolButton::clicked, this, &TDirOpenForm::SpeedButton1Click);
  connect(button_ok, &QPushButton::clicked, this, &TDirOpenForm::button_okClick);
  connect(button_close, &QPushButton::clicked, this, &TDirOpenForm::button_closeClick);

  // The list opens on the folder the program was started in; on the home folder when that is
  // gone.
  QString start = QDir::currentPath();
  if (!QFileInfo(start).isDir()) start = QDir::homePath();
  DirectoryListBox1->SetDirectory(start);
  // SetDirectory emitted no Change, so the drive box is set here by hand.
  DriveComboBox1->ShowDriveOf(DirectoryListBox1->Directory());
}

// Overwrites whatever was typed. With no current row the row is -1, GetItemPath gives '' and the
// edit is emptied.
void TDirOpenForm::showSelectedPath() {
  Edit1->setText(DirectoryListBox1->GetItemPath(DirectoryListBox1->currentRow()));
}

void TDirOpenForm::showEvent(QShowEvent *event) {
  // The window can be shown again after it was closed; this drops text typed the time before.
  showSelectedPath();
  QDialog::showEvent(event);
}

// Moves the selection one row up and stops at row 0, the root. From the row of the open folder
// this selects its parent. The list is not rebuilt, so Directory() and the drive box stay as they
// are.
void TDirOpenForm::SpeedButton1Click() {
  const int row = DirectoryListBox1->currentRow();
  if (row > 0) DirectoryListBox1->setCurrentRow(row - 1);
  showSelectedPath();
}

void TDirOpenForm::button_okClick() {
  const QString typed = Edit1->text().trimmed();
  if (typed.isEmpty()) {
    ShowPromptMessage(QStringLiteral("必须选择一个目录"));
    return;
  }
  // A typed folder is taken as it is when it exists (relative to the folder the list shows);
  // one that does not is refused, and the window stays open.
  const QFileInfo folder(QDir(DirectoryListBox1->Directory()).absoluteFilePath(typed));
  if (!folder.isDir()) {
    ShowPromptMessage(QStringLiteral("目录不存在：") + typed +
                      QStringLiteral("，请输入或选择一个已经存在的目录"));
    Edit1->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Written back before the window closes, so that the edit holds a full path: "../b" typed in
  // /data/a becomes /data/b.
  Edit1->setText(QDir::cleanPath(folder.absoluteFilePath()));
  done(qz::mrOk);
}

void TDirOpenForm::button_closeClick() { done(qz::mrCancel); }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_OpenDirFormUnit.cpp"
