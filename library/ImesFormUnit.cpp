/*
 * Offers the desktop's input methods in a list and, separately, hands a chosen name to the edit
 * controls of a form. The window only records the choice: the caller reads the name after OK and
 * passes it to ApplyImeNameToEdits itself. That function does not depend on the window and works
 * with any name, including an empty one.
 */
#include "library/ImesFormUnit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "library/QZGlobals.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/InputMethods.h"
#include "platform/ui/Messages.h"

TSelectImesForm::TSelectImesForm(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SelectImesForm"));
  setWindowTitle(QStringLiteral("输入法选择窗口"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(266, 126);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  Panel1->setFont(font);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Panel1);

  Panel2 = new QFrame(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel2->setFixedSize(235, 65);
  Label10 = new QLabel(QStringLiteral("输入法"), Panel2);
  Label10->setObjectName(QStringLiteral("Label10"));
  QZComboBox1 = new TQZComboBox(Panel2);
  QZComboBox1->setObjectName(QStringLiteral("QZComboBox1"));
  QZComboBox1->SetStyle(csDropDownList);
  QZComboBox1->EditType = etString;
  QZComboBox1->setFixedWidth(153);
  Label10->setBuddy(QZComboBox1);
  auto *row = new QHBoxLayout(Panel2);
  row->setContentsMargins(6, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(Label10);
  row->addWidget(QZComboBox1);
  row->addStretch();

  Button_ok = new QPushButton(QStringLiteral("确定"), Panel1);
  Button_ok->setObjectName(QStringLiteral("Button_ok"));
  Button_ok->setFixedSize(75, 25);
  Button_ok->setAutoDefault(false);
  Button_Close = new QPushButton(QStringLiteral("关闭"), Panel1);
  Button_Close->setObjectName(QStringLiteral("Button_Close"));
  Button_Close->setFixedSize(75, 25);
  Button_Close->setAutoDefault(false);
  auto *buttons = new QHBoxLayout;
  buttons->setContentsMargins(42, 0, 0, 0);
  buttons->setSpacing(5);
  buttons->addWidget(Button_ok);
  buttons->addWidget(Button_Close);
  buttons->addStretch();

  auto *panel = new QVBoxLayout(Panel1);
  panel->setContentsMargins(14, 8, 14, 12);
  panel->setSpacing(16);
  panel->addWidget(Panel2);
  panel->addLayout(buttons);

  connect(Button_ok, &QPushButton::clicked, this, &TSelectImesForm::Button_okClick);
  connect(Button_Close, &QPushButton::clicked, this, &TSelectImesForm::Button_CloseClick);
  // Comes last because it fills QZComboBox1, which has to exist by then.
  FormCreate();
}

void TSelectImesForm::FormCreate() {
  QZComboBox1->ColorOnFocus = FocusColor;
  QStringList items;
  for (const auto &method : qz::ime::installedInputMethods()) items << method.name;
  // An empty entry chooses no input method.
  items << QString() << QString() << QString();
  // With two installed methods the list has five entries, and indexes 2 to 4 are the empty ones.
  QZComboBox1->SetItems(items);
}

// No check for an empty text here: an empty entry is a valid answer, meaning no input method.
void TSelectImesForm::Button_okClick() { done(qz::mrOk); }

// The title bar's close button does not pass here; it goes through QDialog::reject and gives 0, so
// a caller should test for mrOk rather than for mrCancel.
void TSelectImesForm::Button_CloseClick() { done(qz::mrCancel); }

void TSelectImesForm::keyPressEvent(QKeyEvent *event) {
  // Taken before QDialog sees the key, which would otherwise reject the window; Escape therefore
  // confirms the entry currently shown.
  if (qz::escapePresses(event, Button_ok)) return;
  QDialog::keyPressEvent(event);
}

void ApplyImeNameToEdits(QWidget *form, const QString &imeName) {
  if (!form) return;
  // The search is recursive, so controls nested in panels are reached too, but the form object
  // itself is not among the results.
  for (QObject *o : form->findChildren<QObject *>()) {
    // The grid with accounting columns lives in its own unit; it takes the name by property.
    const bool listed = qobject_cast<TQZEdit *>(o) || qobject_cast<TQZListBox *>(o) ||
                        qobject_cast<TQZComboBox *>(o) || qobject_cast<TQZCustomComboEdit *>(o) ||
                        qobject_cast<TQZDBEdit *>(o) || qobject_cast<TQZDBComboBox *>(o) ||
                        qobject_cast<TQZDBLookupListBox *>(o) ||
                        qobject_cast<TQZDBLookupComboBox *>(o) || o->inherits("TQZDBGrid");
    // Setting the property by name serves all these classes without a common base, and classes
    // derived from them match the casts as well. An empty name is written like any other,
    // replacing the earlier one.
    if (listed) o->setProperty("ImeName", imeName);
  }
}

#include "moc_ImesFormUnit.cpp"
