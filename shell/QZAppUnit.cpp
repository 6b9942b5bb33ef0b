/*
 * Builds a data window headed by a cool bar with one tool bar of fourteen buttons, and leads the
 * function keys to those buttons. The constructor makes the layout, bars and buttons, but binds
 * handlers for save, check and close only; the keys of the other buttons do nothing until a
 * derived window binds them. Save and check also switch IsChecking, the check mode kept in the
 * base. The show, key and close handlers run the base's step first, and the show then moves the
 * focus to the tool bar.
 */
#include "shell/QZAppUnit.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/ui/Tag.h"

namespace {

// A printer: paper in, the body, paper out.
QIcon printerIcon() {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  // Painted back to front on half-pixel coordinates, which keep the one-pixel outlines sharp under
  // antialiasing. The upper sheet ends at 2.5 + 7 = 9.5, where the body begins; the lower sheet
  // starts at 15.5 and so covers the body's last 3 pixels down to 18.5.
  p.drawRect(QRectF(6.5, 2.5, 11, 7));
  p.setBrush(QColor(150, 150, 160));
  p.drawRoundedRect(QRectF(2.5, 9.5, 19, 9), 2, 2);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(6.5, 15.5, 11, 6));
  p.setBrush(QColor(40, 180, 60));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(17, 11.5, 2.5, 2.5));
  return QIcon(pixmap);
}

}  // namespace

// The images are matched to the buttons by position, so an image added or moved here needs the
// same change in the constructor's button table, or the later buttons show the wrong picture.
QList<QIcon> TQZAppForm::ToolImages() {
  QStyle *style = QApplication::style();
  auto standard = [style](QStyle::StandardPixmap pixmap) { return style->standardIcon(pixmap); };
  return {
      standard(QStyle::SP_FileIcon),                // add
      standard(QStyle::SP_FileDialogDetailedView),  // edit
      standard(QStyle::SP_TrashIcon),               // delete
      standard(QStyle::SP_DialogSaveButton),        // save
      standard(QStyle::SP_DialogCancelButton),      // cancel
      standard(QStyle::SP_FileDialogContentsView),  // find
      standard(QStyle::SP_MediaSkipBackward),       // first
      standard(QStyle::SP_MediaSeekBackward),       // prior
      standard(QStyle::SP_MediaSeekForward),        // next
      standard(QStyle::SP_MediaSkipForward),        // last
      standard(QStyle::SP_FileDialogNewFolder),     // supplement
      standard(QStyle::SP_DialogApplyButton),       // check
      printerIcon(),                                // print
      standard(QStyle::SP_DialogCloseButton),       // close
  };
}

TQZAppForm::TQZAppForm(QWidget *owner) : TQZBaseForm(owner) {
  formLayout_ = new QVBoxLayout(this);
  formLayout_->setContentsMargins(0, 0, 0, 0);
  formLayout_->setSpacing(0);
  CoolBar1 = new TCoolBar(this);
  CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
  ToolBar1 = new TToolBar(CoolBar1);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  CoolBar1->AddBand(ToolBar1);
  formLayout_->addWidget(CoolBar1);

  ToolBar1->SetImages(ToolImages());
  ToolBar1->SetShowCaptions(true);
  ToolBar1->SetFlat(true);
  // Each entry gives the member that receives the new button, its object name and its caption. The
  // button members have no value before this call, so code that uses them must come after it.
  qz::addToolButtons(ToolBar1, {{&button_add, "button_add", "增加F5"},
                                {&button_edit, "button_edit", "编辑F6"},
                                {&button_delete, "button_delete", "删除F7"},
                                {&button_save, "button_save", "保存F8"},
                                {&button_cancel, "button_cancel", "取消F9"},
                                {&button_find, "button_find", "查找F10"},
                                {&button_First, "button_First", "头一条"},
                                {&button_Prior, "button_Prior", "前一条 "},
                                {&button_next, "button_next", "下一条"},
                                {&button_Last, "button_Last", "末一条"},
                                {&Button_Other, "Button_Other", "补充"},
                                {&button_check, "button_check", "确认"},
                                {&button_print, "button_print", "打印F11"},
                                {&button_close, "button_close", "关闭F12"}});
  ToolBar1->SetButtonSize(49, 51);
  // These buttons exist but take no room on the bar; a derived window that wants them has to show
  // them.
  for (TToolButton *hidden : {button_First, button_Prior, button_next, button_Last, Button_Other})
    hidden->hide();
  qz::setTag(button_check, 1);
  qz::setTag(button_close, 1);

  // These are pointers to virtual methods, so a click reaches the override of a derived window
  // without a second binding.
  Bind(button_save, &TQZAppForm::button_saveClick);
  Bind(button_check, &TQZAppForm::button_checkClick);
  Bind(button_close, &TQZAppForm::button_closeClick);
}

// The base runs first and gets the key by reference, so the lookup below sees any change made
// there. The named entries must stay in the order in which the struct declares them, or the code
// does not compile.
void TQZAppForm::FormKeyDown(int &key, Qt::KeyboardModifiers shift) {
  TQZBaseForm::FormKeyDown(key, shift);
  // The key is left to the focused control as well.
  PressFunctionKey(key, {.Add = button_add,
                         .Edit = button_edit,
                         .Delete = button_delete,
                         .Save = button_save,
                         .Cancel = button_cancel,
                         .Find = button_find,
                         .Print = button_print,
                         .Close = button_close});
}

// Posts nothing itself: it ends check mode and moves the focus. An override calls it first and
// posts afterwards.
void TQZAppForm::button_saveClick(QObject *) {
  IsChecking = false;
  // The focused editor is left, and writes its text, before anything is posted.
  ToolBar1->setFocus();
}

void TQZAppForm::button_checkClick(QObject *) { IsChecking = true; }

void TQZAppForm::button_closeClick(QObject *) { Close(); }

void TQZAppForm::FormShow() {
  TQZBaseForm::FormShow();
  // isHidden is true only for a bar that was itself hidden, whereas isVisible would also be false
  // while the window around it is not yet on screen.
  if (!CoolBar1->isHidden()) ToolBar1->setFocus();
}

void TQZAppForm::FormClose(TCloseAction &action) { TQZBaseForm::FormClose(action); }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QZAppUnit.cpp"
