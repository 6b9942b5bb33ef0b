#include "shell/QZChildUnit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <QWindowStateChangeEvent>

#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZLEditUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Rounding.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/OwnedComponents.h"
#include "platform/ui/SelectNext.h"
#include "platform/ui/Tag.h"

namespace {

constexpr int kTopMost = 90;

// A data grid: the program's grids are table views.
bool isGrid(const QObject *w) {
  return qobject_cast<const QTableView *>(w) || w->inherits("TQZNDBGrid") ||
         w->inherits("TQZDBGrid");
}

bool isPlainMemo(const QObject *w) {
  return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

bool isDataAwareMemo(const QObject *w) { return qobject_cast<const TDBMemo *>(w); }

QFont fontByLanguage(const QString &language, int pointSize) {
  // The font is chosen by its name alone: text is Unicode, so no character set is given.
  return QFont(
      language == QLatin1String("GB") ? QStringLiteral("宋体") : QStringLiteral("新細明體"),
      pointSize);
}

void setBaseColor(QWidget *w, TColor color) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::Base, toQColor(color));
  w->setPalette(palette);
}

// Settings for kinds that other units provide: given through the kind's Qt property of that
// name, when it declares one.
bool setDeclared(QObject *object, const char *name, const QVariant &value) {
  if (object->metaObject()->indexOfProperty(name) < 0) return false;
  return object->setProperty(name, value);
}

// One filter on the application hands each event to the companion of its window. A filter of
// its own for every companion would be installed while an event is being filtered (a window
// opened by a key) and shift the filters, so that the same event reached a companion twice.
class CompanionDispatcher : public QObject {
 public:
  QHash<const QObject *, TQZChild *> companions;

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (!watched->isWidgetType()) return false;
    TQZChild *child = companions.value(watched);
    if (!child) child = companions.value(static_cast<QWidget *>(watched)->window());
    return child && child->FilterEvent(watched, event);
  }
};

QPointer<CompanionDispatcher> g_dispatcher;

CompanionDispatcher *dispatcher() {
  if (!g_dispatcher) {
    g_dispatcher = new CompanionDispatcher;
    g_dispatcher->setParent(qApp);
    qApp->installEventFilter(g_dispatcher);
  }
  return g_dispatcher;
}

}  // namespace

TQZChild::TQZChild(QWidget *owner) : QObject(nullptr), owner_(owner) {
  if (owner && ForForm(owner)) throw EInvalidOperation(QStringLiteral("TQZChild控件只能有一个"));
  setParent(owner);
}

TQZChild::~TQZChild() {
  if (g_dispatcher) {
    for (auto it = g_dispatcher->companions.begin(); it != g_dispatcher->companions.end();)
      it = it.value() == this ? g_dispatcher->companions.erase(it) : std::next(it);
  }
  // A form freed without running DoDestroy: what is left of its components is still closed and
  // stored; the form's own handler cannot run any more.
  if (!destroyed_) {
    OwnOnDestroy = nullptr;
    DoDestroy();
  }
}

TQZChild *TQZChild::ForForm(QWidget *form) {
  if (!form) return nullptr;
  return form->findChild<TQZChild *>(QString(), Qt::FindDirectChildrenOnly);
}

QString TQZChild::RightColumnName(int rightIndex) {
  static const char *const names[] = {"ADD_RIGHT",     "EDIT_RIGHT",  "DElETE_RIGHT",
                                      "BROWSE_RIGHT",  "PRINT_RIGHT", "VERIFY_RIGHT",
                                      "CURRENCY_RIGHT"};
  if (rightIndex < 0 || rightIndex > 6) return {};
  return QString::fromLatin1(names[rightIndex]);
}

void TQZChild::Attach() {
  if (!owner_ || attached_) return;
  attached_ = true;
  handle_ = owner_;
  // The application's filter shows the companion the form's own events and, before its
  // controls see them, every key meant for them.
  dispatcher()->companions.insert(owner_.data(), this);
  ApplyStyle(owner_);
}

bool TQZChild::FilterEvent(QObject *watched, QEvent *event) {
  if (!owner_) return false;
  if (watched == owner_) {
    switch (event->type()) {
      case QEvent::Show:
        if (!event->spontaneous()) DoShow();
        break;
      case QEvent::Close:
        if (!DoCloseQuery()) {
          event->ignore();
          return true;
        }
        break;
      case QEvent::WindowStateChange:
        HandleFormMessage(event);
        break;
      case QEvent::DeferredDelete:
        DoDestroy();
        break;
      default:
        break;
    }
  }
  // A key travels from the focused control up to the form; it is looked at once, on its way
  // into the focused control.
  if (qz::isPreviewedKeyPress(owner_, watched, event)) {
    auto *key = static_cast<QKeyEvent *>(event);
    // The window system may hand the same press over a second time once a modal window,
    // opened by that press, has closed: one press acts once.
    if (IsRepeatedDelivery(*key)) return true;
    return HandleKey(key);
  }
  return false;
}

bool TQZChild::IsRepeatedDelivery(const QKeyEvent &event) {
  struct Press {
    quint64 timestamp = 0;
    int key = 0;
    quint32 scanCode = 0;
    bool operator==(const Press &) const = default;
  };
  static Press last;
  // Made-up presses carry no time; each is a press of its own.
  if (event.timestamp() == 0) return false;
  const Press press{event.timestamp(), event.key(), event.nativeScanCode()};
  if (press == last) return true;
  last = press;
  return false;
}

QWidget *TQZChild::ActiveControl() const {
  QWidget *focused = owner_ ? owner_->focusWidget() : nullptr;
  // An editor inside a grid counts as the grid.
  for (QWidget *w = focused; w && w != owner_; w = w->parentWidget())
    if (isGrid(w)) return w;
  return focused;
}

bool TQZChild::HandleKey(QKeyEvent *event) {
  // The form's own handlers may free the form, and this companion with it.
  QPointer<TQZChild> self(this);
  int key = event->key();
  QWidget *before = owner_->focusWidget();
  DoKeyDown(key, event->modifiers());
  if (!self || !owner_) return true;
  // The key that moved the focus does not also act in the control it left.
  const bool moved = owner_->focusWidget() != before;
  if (key == 0) return true;
  if (!event->text().isEmpty()) {
    QChar ch = event->text().front();
    DoKeyPress(ch);
    if (!self || !owner_ || ch.isNull()) return true;
  }
  return moved;
}

void TQZChild::DoKeyDown(int &key, Qt::KeyboardModifiers shift) {
  if (EnterMove && Options != 0) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    QWidget *active = ActiveControl();
    if ((key == Qt::Key_Down && (Options & moUpDn)) || (enter && (Options & moEnter))) {
      bool move = true;
      if (key == Qt::Key_Down && active && (isGrid(active) || isPlainMemo(active))) move = false;
      if (move && enter && active) {
        bool keep = false;
        if (CallOnSelect(active, keep) && keep) move = false;
      }
      if (move && !(active && isDataAwareMemo(active))) moveFocus(active, true);
    } else if (key == Qt::Key_Up && (Options & moUpDn)) {
      if (!(active && (isGrid(active) || isPlainMemo(active)))) moveFocus(active, false);
    }
  }
  if (OwnOnKeyDown) OwnOnKeyDown(key, shift);
}

void TQZChild::moveFocus(QWidget *from, bool forward) {
  const qsizetype at = from ? MoveOrder.indexOf(from) : -1;
  if (at >= 0) {
    const qsizetype n = MoveOrder.size();
    for (qsizetype step = 1; step < n; ++step) {
      QWidget *next = MoveOrder.at((at + (forward ? step : n - step)) % n);
      if (next && next != from && next->isVisibleTo(owner_) && next->isEnabled()) {
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
      }
    }
  }
  qz::selectNext(owner_, from, forward);
}

bool TQZChild::CallOnSelect(QWidget *control, bool &keepFocus) {
  TSelectEvent *onSelect = nullptr;
  if (auto *edit = qobject_cast<TQZEdit *>(control)) onSelect = &edit->OnSelect;
  if (auto *edit = qobject_cast<TQZMEdit *>(control)) onSelect = &edit->OnSelect;
  if (auto *edit = qobject_cast<TQZDBEdit *>(control)) onSelect = &edit->OnSelect;
  // The edits with a button, the data-aware and captioned ones among them.
  if (auto *edit = qobject_cast<ComboEditBase *>(control)) onSelect = &edit->OnSelect;
  if (!onSelect || !*onSelect) return false;
  keepFocus = false;
  (*onSelect)(keepFocus);
  return true;
}

void TQZChild::DoKeyPress(QChar &key) {
  if (OwnOnKeyPress) OwnOnKeyPress(key);
}

void TQZChild::DoShow() {
  if (shownOnce_) return;
  shownOnce_ = true;
  if (OwnOnShow) OwnOnShow();
}

bool TQZChild::CheckSaved(TDataSet *dataSet) {
  if (!dataSet) return true;
  if (qz::db::isEditing(dataSet->State())) {
    ShowPromptMessage(QStringLiteral("必须先保存或取消新增的数据或修改后的数据"));
    return false;
  }
  return true;
}

bool TQZChild::DoCloseQuery() {
  bool canClose = true;
  if (owner_) {
    // Datasets tagged other than 0 keep rows the user need not save.
    for (TDataSet *dataSet : qz::ownedComponents<TDataSet>(owner_)) {
      canClose = true;
      if (qz::tag(dataSet) == 0) canClose = CheckSaved(dataSet);
      if (!canClose) return false;
    }
  }
  if (OwnOnCloseQuery) OwnOnCloseQuery(canClose);
  if (!canClose) return false;
  if (handle_) TQZMain::PostFormMessage(TQZFormMessage::Close, handle_);
  handle_ = nullptr;
  return true;
}

void TQZChild::DoDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // Each step runs on its own, so that one failure neither stops the others nor the freeing of
  // the window; failures are reported as any other.
  if (owner_) {
    for (TDataSet *dataSet : qz::ownedComponents<TDataSet>(owner_))
      qz::app::guarded(dataSet, [dataSet] { dataSet->Close(); });
    // Each grid stores its column layout for the current user: every component with an
    // invokable SaveLayout() is such a grid.
    for (QObject *component : qz::ownedComponents(owner_))
      if (component->metaObject()->indexOfMethod("SaveLayout()") >= 0)
        qz::app::guarded(component, [component] {
          QMetaObject::invokeMethod(component, "SaveLayout", Qt::DirectConnection);
        });
  }
  if (OwnOnDestroy) qz::app::guarded(owner_, [this] { OwnOnDestroy(); });
}

QPoint TQZChild::ChildFormPosition(int mainHeight, int mainClientWidth, int formHeight,
                                   int formWidth, int formTag) {
  if (formTag == 10) return QPoint(-4, -4);
  int top = int(qz::roundHalfEven((mainHeight - formHeight) / 2.0 + 5));
  int left = int(qz::roundHalfEven((mainClientWidth - formWidth) / 2.0 - 1));
  top = std::min(top, kTopMost);
  left = std::max(left, 2);
  return QPoint(left, top);
}

QWidget *TQZChild::ShowChild(int topLimit) {
  try {
    QWidget *main = qz::app::mainForm();
    if (!owner_ || !main) throw EInvalidOperation(QStringLiteral("没有主窗口"));
    const QPoint position = ChildFormPosition(main->frameGeometry().height(), main->width(),
                                              owner_->frameGeometry().height(),
                                              owner_->frameGeometry().width(), qz::tag(owner_));
    if (MainMenuChange) HideMainBars();
    if (handle_) TQZMain::PostFormMessage(TQZFormMessage::Show, handle_);
    if (!owner_->isVisible()) {
      const bool onTop = owner_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      if (topLimit != 1 && !NotTopShow && !onTop)
        owner_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
      owner_->show();
    }
    owner_->move(position);
    return owner_;
  } catch (const std::exception &) {
    if (handle_) TQZMain::PostFormMessage(TQZFormMessage::Close, handle_);
    return nullptr;
  }
}

void TQZChild::HandleFormMessage(QEvent *event) {
  if (!owner_ || event->type() != QEvent::WindowStateChange) return;
  const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
  const Qt::WindowStates now = owner_->windowState();
  if (RestoreTop != 0 && (before & (Qt::WindowMinimized | Qt::WindowMaximized)) &&
      !(now & (Qt::WindowMinimized | Qt::WindowMaximized)))
    owner_->move(owner_->x(), RestoreTop);
  if (!handle_) return;
  if (now.testFlag(Qt::WindowMinimized)) {
    if (before.testFlag(Qt::WindowMinimized)) return;
    if (MainMenuChange) ShowMainBars();
    TQZMain::PostFormMessage(TQZFormMessage::Hide, handle_);
    return;
  }
  const bool maximised = now.testFlag(Qt::WindowMaximized) && !before.testFlag(Qt::WindowMaximized);
  const bool restored = before & (Qt::WindowMinimized | Qt::WindowMaximized);
  if (maximised || restored) {
    TQZMain::PostFormMessage(TQZFormMessage::Show, handle_);
    if (MainMenuChange) HideMainBars();
  }
}

void TQZChild::ShowMainBars() {
  QWidget *main = qz::app::mainForm();
  if (!main) return;
  for (QWidget *w : qz::ownedComponents<QWidget>(main))
    if (qobject_cast<QToolBar *>(w) || w->inherits("TCoolBar") ||
        w->objectName() == QLatin1String("MainPanel"))
      w->show();
}

void TQZChild::HideMainBars() {}

namespace {

// The three colours of a control with a focus colour.
template <class Control>
void setColours(Control *control, TColor onFocus, TColor normal, TColor color) {
  control->ColorOnFocus = onFocus;
  control->NormalColor = normal;
  control->SetColor(color);
}

}  // namespace

void TQZChild::ApplyStyle(QWidget *form) {
  const QFont font10 = fontByLanguage(Language, 10);
  for (QObject *component : qz::ownedComponents(form)) {
    auto *widget = qobject_cast<QWidget *>(component);
    const int tag = qz::tag(component);
    if (component->inherits("TQZQuery") || component->inherits("TFindFormDialog") ||
        component->inherits("TFindSimpleFormDialog"))
      setDeclared(component, "SqlType", int(SqlType));
    if (widget && isGrid(widget)) {
      setDeclared(component, "ColorOnFocus", Color);
      if (!setDeclared(component, "Color", Color)) setBaseColor(widget, Color);
      widget->setCursor(Qt::PointingHandCursor);
      if (component->inherits("TQZDBGrid") || tag != 100) {
        widget->setFont(font10);
        if (auto *view = qobject_cast<QTableView *>(widget))
          view->horizontalHeader()->setFont(font10);
      }
    }
    if (auto *query = qobject_cast<TQuery *>(component)) query->DatabaseName = DataBaseName;
    if (auto *tree = qobject_cast<QTreeView *>(component)) {
      setBaseColor(tree, Color);
      tree->setFont(font10);
    }
    if (qobject_cast<QLabel *>(component) && tag == 0)
      widget->setFont(fontByLanguage(Language, Language == QLatin1String("GB") ? 9 : 10));
    if (auto *edit = qobject_cast<TQZEdit *>(component)) {
      setColours(edit, Color, Color, Color);
      if (tag == 3) setColours(edit, LabelColor, LabelColor, LabelColor);
      if (tag == 100) setColours(edit, ColorOnFocus, EditColor, EditColor);
      if (tag != 10) edit->setFont(font10);
    }
    auto listLike = [&](auto *control) {
      setColours(control, Color, Color, Color);
      if (tag == 100) setColours(control, ColorOnFocus, EditColor, EditColor);
    };
    if (auto *list = qobject_cast<TQZListBox *>(component)) {
      listLike(list);
      list->setFont(font10);
    }
    if (auto *combo = qobject_cast<TQZComboBox *>(component)) {
      listLike(combo);
      combo->setFont(font10);
    }
    if (auto *edit = qobject_cast<TQZDBComboEdit *>(component)) {
      setColours(edit, Color, Color, Color);
      edit->setFont(font10);
    }
    if (auto *edit = qobject_cast<TQZComboEdit *>(component)) {
      listLike(edit);
      if (tag != 10) edit->setFont(font10);
    }
    // The edits with a caption label: their caption takes the font as well.
    if (auto *edit = qobject_cast<TQZLDBComboEdit *>(component)) {
      setColours(edit, Color, Color, Color);
      edit->setFont(font10);
      edit->SetButtonFont(font10);
    }
    if (auto *edit = qobject_cast<TQZLComboEdit *>(component)) {
      listLike(edit);
      if (tag != 10) {
        edit->setFont(font10);
        edit->SetButtonFont(font10);
      }
    }
    if (auto *edit = qobject_cast<TQZDBEdit *>(component)) {
      setColours(edit, Color, Color, Color);
      if (tag == 3) setColours(edit, LabelColor, LabelColor, LabelColor);
      if (tag != 10) edit->setFont(font10);
    }
    auto dataBox = [&](auto *control) {
      setColours(control, Color, Color, Color);
      control->setFont(font10);
    };
    if (auto *box = qobject_cast<TQZDBComboBox *>(component)) dataBox(box);
    if (auto *box = qobject_cast<TQZDBLookupListBox *>(component)) dataBox(box);
    if (auto *box = qobject_cast<TQZDBLookupComboBox *>(component)) dataBox(box);
    if (component->inherits("TQZDataSource")) {
      setDeclared(component, "BrowseColor", Color);
      setDeclared(component, "EditColor", EditColor);
    }
    if (component->inherits("TQZQuery")) setDeclared(component, "ColorOnFocus", Color);
  }
}

namespace {

// A group or program id handed in as text: it enters SQL only as the number it reads as.
bool parseId(const QString &text, qint64 &id) {
  bool ok = false;
  id = text.trimmed().toLongLong(&ok);
  return ok;
}

}  // namespace

void TQZChild::GetRights(const QString &groupName, const QString &programName, TRightData &rights,
                         const QString &userId) {
  qz::rights::lookUp(DataBaseName, groupName, programName, userId, rights,
                     [](const QString &text) { ShowPromptMessage(text); });
}

void TQZChild::ReadRight(const QString &userId, const QString &groupId, QString &result,
                         int rightIndex, const QString &programId) {
  result = QStringLiteral("否");
  const QString column = RightColumnName(rightIndex);
  qint64 group = 0, program = 0;
  if (column.isEmpty() || !parseId(groupId, group) || !parseId(programId, program)) return;
  const QVariant value =
      GetSqlValuesFmt(DataBaseName,
                      QStringLiteral("SELECT %s FROM SYS_RIGHT_TABLE WHERE USE_ID = %s AND "
                                     "COMPOSE_ID = %s AND PROGRAM_ID = %s"),
                      {column, QuotedStr(userId), group, program});
  if (!value.isNull() && !value.toString().isEmpty()) result = value.toString();
}

void TQZChild::WriteRight(const QString &userId, const QString &groupId, const QString &value,
                          int rightIndex, const QString &programId) {
  const QString column = RightColumnName(rightIndex);
  qint64 group = 0, program = 0;
  if (column.isEmpty() || !parseId(groupId, group) || !parseId(programId, program)) return;
  const QString user = QuotedStr(userId);
  const QString row = GetSqlValueFmt(DataBaseName,
                                     QStringLiteral("SELECT * FROM SYS_RIGHT_TABLE WHERE USE_ID = "
                                                    "%s AND COMPOSE_ID = %s AND PROGRAM_ID = %s"),
                                     {user, group, program});
  // A failed statement is not reported here: the rights window shows what was stored.
  if (!row.isEmpty()) {
    ExecSqlFmt(DataBaseName,
               QStringLiteral("UPDATE SYS_RIGHT_TABLE SET %s = %s WHERE USE_ID = %s AND "
                              "COMPOSE_ID = %s AND PROGRAM_ID = %s "),
               {column, QuotedStr(value), user, group, program});
  } else {
    ExecSqlFmt(DataBaseName,
               QStringLiteral(" INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID, %s) "
                              "VALUES(%s, %s,%s,%s)"),
               {column, user, group, program, QuotedStr(value)});
  }
}
