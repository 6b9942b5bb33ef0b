/*
 * Builds a fixed-size query window whose tool bar moves through one data set and whose buttons
 * follow the user's rights. The constructor creates and connects the bar, the query and the data
 * source; FormCreate then chooses the data set to navigate. Each FormShow reads the rights first
 * and afterwards prepares the query and the data source. The navigation handlers work on
 * NavDataSet and not on Query directly, so a derived window can point them at another data set.
 */
#include "shell/QZAnalyzeFormUnit.h"

#include <QApplication>
#include <QStyle>
#include <QVBoxLayout>

#include "library/QZFun.h"
#include "platform/ui/Tag.h"
#include "shell/QZAppUnit.h"

TQZAnalyzeForm::TQZAnalyzeForm(QWidget *owner) : TQZBaseForm(owner) {
  setFixedSize(760, 500);
  formLayout_ = new QVBoxLayout(this);
  formLayout_->setContentsMargins(0, 0, 0, 0);
  formLayout_->setSpacing(0);
  CoolBar1 = new TCoolBar(this);
  CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
  ToolBar1 = new TToolBar(CoolBar1);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  CoolBar1->AddBand(ToolBar1);
  formLayout_->addWidget(CoolBar1);

  // The tool window's images, with one for the statistics.
  const QList<QIcon> tools = TQZAppForm::ToolImages();
  // Ten images for the ten buttons added below, in the same order: the second one, taken from the
  // style, stands for button_analyze.
  ImageList1 = {tools[0],  QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView),
                tools[5],  tools[6],
                tools[7],  tools[8],
                tools[9],  tools[12],
                tools[13], tools[10]};
  ToolBar1->SetImages(ImageList1);
  ToolBar1->SetShowCaptions(true);
  ToolBar1->SetFlat(true);
  qz::addToolButtons(ToolBar1, {{&Button_New, "Button_New", "新"},
                                {&button_analyze, "button_analyze", "统计F5"},
                                {&button_find, "button_find", "查找F10"},
                                {&button_First, "button_First", "头一条"},
                                {&button_Prior, "button_Prior", "前一条 "},
                                {&button_next, "button_next", "下一条"},
                                {&button_Last, "button_Last", "末一条"},
                                {&button_print, "button_print", "打印F11"},
                                {&button_close, "button_close", "关闭F12"},
                                {&button_Other, "button_Other", "其他"}});
  ToolBar1->SetButtonSize(49, 51);
  // Both buttons exist but stay hidden until other code shows them, and FormKeyDown maps no key to
  // them.
  Button_New->hide();
  button_Other->hide();
  qz::setTag(button_print, 1);
  Panel1000 = new QFrame(this);
  Panel1000->setObjectName(QStringLiteral("Panel1000"));
  // Hidden at first, the panel still holds its place in the layout between the tool bar and
  // whatever is added later.
  Panel1000->hide();
  formLayout_->addWidget(Panel1000);

  Query = new TQZQuery(this);
  Query->setObjectName(QStringLiteral("Query"));
  Query->SqlType = urStandard;
  DS = new TQZDataSource(this);
  DS->setObjectName(QStringLiteral("DS"));
  // Query and DS refer to each other, so both must exist before the two links are made.
  DS->SetDataSet(Query);
  DS->SetBrowseColor(14875896);
  DS->SetEditColor(qz::colors::clWhite);
  Query->QZDS = DS;

  // Only navigation and closing get a handler here; button_analyze, button_find and button_print
  // get none in this constructor.
  Bind(button_First, &TQZAnalyzeForm::button_FirstClick);
  Bind(button_Prior, &TQZAnalyzeForm::button_PriorClick);
  Bind(button_next, &TQZAnalyzeForm::button_nextClick);
  Bind(button_Last, &TQZAnalyzeForm::button_LastClick);
  Bind(button_close, &TQZAnalyzeForm::button_closeClick);
}

void TQZAnalyzeForm::FormCreate() {
  TQZBaseForm::FormCreate();
  // Set after the base class has run; a derived window that navigates something else has to
  // replace it after this call.
  NavDataSet = Query;
}

void TQZAnalyzeForm::FormShow() {
  TQZBaseForm::FormShow();
  // Always read: a derived window sets both names.
  QZChild->GetRights(ProgramGroupName, ProgramName, Rights, CurrentUserId);
  // Rights has just been filled by GetRights, so these lines must stay below it. Statistics has no
  // right of its own and follows the add right.
  DS->RightPrint = Rights.Print;
  button_print->setEnabled(Rights.Print);
  button_analyze->setEnabled(Rights.Add);
  PrepareQuery(Query);
  PrepareDataSource(DS);
}

void TQZAnalyzeForm::FormKeyDown(int &key, Qt::KeyboardModifiers shift) {
  TQZBaseForm::FormKeyDown(key, shift);
  // These keys ask only that the button is enabled and has a handler.
  // "分析" stands where the other windows have "增加".
  PressFunctionKey(
      key,
      {.Add = button_analyze, .Find = button_find, .Print = button_print, .Close = button_close},
      false);
}

// Nothing happens when the data set is empty, or has been destroyed and so cleared the QPointer.
void TQZAnalyzeForm::button_FirstClick(QObject *) {
  if (NavDataSet && !NavDataSet->IsEmpty()) NavDataSet->First();
}

void TQZAnalyzeForm::button_LastClick(QObject *) {
  if (NavDataSet && !NavDataSet->IsEmpty()) NavDataSet->Last();
}

void TQZAnalyzeForm::button_PriorClick(QObject *) {
  if (!NavDataSet || NavDataSet->IsEmpty()) return;
  NavDataSet->Prior();
  // Tested after the move, so the message appears when Prior leaves the data set at its beginning;
  // button_nextClick does the same with Eof.
  if (NavDataSet->Bof()) ShowPromptMessage(QStringLiteral("已到第一个纪录"));
}

void TQZAnalyzeForm::button_nextClick(QObject *) {
  if (!NavDataSet || NavDataSet->IsEmpty()) return;
  NavDataSet->Next();
  if (NavDataSet->Eof()) ShowPromptMessage(QStringLiteral("已到最后一个纪录"));
}

void TQZAnalyzeForm::button_closeClick(QObject *) { Close(); }

void TQZAnalyzeForm::FormClose(TCloseAction &action) { TQZBaseForm::FormClose(action); }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QZAnalyzeFormUnit.cpp"
