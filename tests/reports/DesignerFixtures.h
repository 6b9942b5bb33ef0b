#pragma once
// The fixture of the designer's tests: the designer as the template chooser's "新增报表" opens
// it, on the program's database, with a template folder or the template table of this test.
// Header-only.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

#include "platform/db/DataSet.h"
#include "reports/ReportControl.h"
#include "reports/ReportDesignFormUnit.h"
#include "tests/platform/print/FakePrinters.h"
#include "tests/reports/DesignerAnswers.h"
#include "tests/support/ProgramDbTest.h"

namespace qz::report::test {

class DesignerTest : public qz::test::ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    db();
    TodayText = QStringLiteral("2024-03-05");
    CurrentUserName = QStringLiteral("管理员");
    folder = tempPath() + QStringLiteral("/templates");
    QDir().mkpath(folder);
    TReportDesignForm::SetStartTemplateFile(QString());
    printers.pdfFile = tempPath() + QStringLiteral("/printed.pdf");
  }
  void TearDown() override {
    for (QPointer<TReportDesignForm> &form : forms_) {
      if (!form) continue;
      form->Saved = true;
      delete form.data();
    }
    TReportDesignForm::SetStartTemplateFile(std::nullopt);
    TReportRunTime::SetWindows(nullptr);
    ProgramDbTest::TearDown();
  }

  // The designer as the chooser's "新增报表" gives it its context: the archive window's single
  // table templates, in the template folder or, with `inTable`, the template table.
  TReportDesignForm *designer(bool inTable = false) {
    auto *form = new TReportDesignForm;
    forms_ << form;
    form->PrintFields = {{"ARCHIVE_ID", "档案编号", "M", true, false},
                         {"ARCHIVE_NAME", "档案名称", "M", true, false},
                         {"DETAIL_NAME", "明细名称", "D", false, true}};
    form->DatabaseName = QStringLiteral("QZVeltrumDataBase");
    form->TodayText = TodayText;
    form->UserName = CurrentUserName;
    form->PrintType = QStringLiteral("M");
    form->PrintIndex = QStringLiteral("ArchiveForm");
    if (inTable)
      form->TemplateDataTable = QStringLiteral("SYS_PRINT_ARCHIVE_MASTER_TABLE");
    else
      form->TemplateFolder = folder;
    form->MasterDataSetSpec = QStringLiteral("M,ArchiveForm.Query");
    form->CompanyNameText = QStringLiteral("档案馆");
    return form;
  }
  // Shown as the modal run shows it, without waiting for its end.
  void show(TReportDesignForm *form) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  }
  // A table of `rows` × `columns` made through "新建表格".
  void newTable(TReportDesignForm *form, int rows, int columns) {
    responder().onDialog(onDesignerDialog<TfrmNewTable>([rows, columns](TfrmNewTable &d) {
      d.RowsEdit->SetText(QString::number(rows));
      d.ColumnsEdit->SetText(QString::number(columns));
    }));
    form->ActionNewTable->trigger();
  }
  // Selects one cell of the page as a click on it does.
  static TReportCell *select(TReportDesignForm *form, int line, int cell) {
    TReportCell *c = form->ReportControl1->Grid().Page().CellAt(line, cell);
    form->ReportControl1->ClearSelect();
    form->ReportControl1->AddSelectedCell(c);
    return c;
  }
  static TReportCell *cellAt(TReportDesignForm *form, int line, int cell) {
    return form->ReportControl1->Grid().Page().CellAt(line, cell);
  }
  // "id|index|name|type" of every catalogue row, by id.
  QStringList catalogue() {
    QStringList rows;
    auto q = OpenSqlQuery(QStringLiteral("QZVeltrumDataBase"),
                          QStringLiteral("SELECT PRINT_ID, PRINT_INDEX, PRINT_NAME, PRINT_TYPE "
                                         "FROM SYS_PRINT_NAME_TABLE ORDER BY PRINT_ID"));
    for (; !q->Eof(); q->Next())
      rows << QStringList{q->Fields(0)->AsString(), q->Fields(1)->AsString(),
                          q->Fields(2)->AsString(), q->Fields(3)->AsString()}
                  .join('|');
    return rows;
  }
  QStringList blobIds() {
    QStringList ids;
    auto q = OpenSqlQuery(QStringLiteral("QZVeltrumDataBase"),
                          QStringLiteral("SELECT PRINT_ID FROM SYS_PRINT_ARCHIVE_MASTER_TABLE "
                                         "ORDER BY PRINT_ID"));
    for (; !q->Eof(); q->Next()) ids << q->Fields(0)->AsString();
    return ids;
  }
  QByteArray blob(const QString &id) {
    auto q = OpenSqlQuery(QStringLiteral("QZVeltrumDataBase"),
                          QStringLiteral("SELECT PRINT_TABLE FROM SYS_PRINT_ARCHIVE_MASTER_TABLE "
                                         "WHERE PRINT_ID = ") +
                              QuotedStr(id));
    return q->Eof() ? QByteArray() : q->Fields(0)->AsBytes();
  }
  static QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The texts of a stored template, line by line, cells joined by "|".
  static QStringList texts(const QByteArray &bytes) {
    ReportPage page;
    QStringList lines;
    if (!readTemplate(bytes, 0, page).ok()) return {QStringLiteral("<unreadable>")};
    for (const auto &line : page.Lines) {
      QStringList cells;
      for (const auto &cell : line->Cells) cells << cell->CellText();
      lines << cells.join('|');
    }
    return lines;
  }
  static QStringList texts(const TReportDesignForm *form) {
    return texts(templateBytes(form->ReportControl1->Grid().Page()));
  }
  // A template file of `lines` lines of two cells, the first cell of line i holding its text.
  static void writeTemplate(const QString &path, const QStringList &lines) {
    ReportPage page;
    for (const QString &text : lines) {
      const TReportLine *last = page.LineCount() ? page.Line(page.LineCount() - 1) : nullptr;
      TReportLine *line = page.AppendLine(std::make_unique<TReportLine>());
      line->OwnerControl = &page;
      line->SetLineTop(last ? last->LineTop() + last->GetLineHeight() : page.Settings.TopMargin);
      line->CreateLine(page.Settings.LeftMargin, 2, 300);
      line->Cell(0)->SetCellText(text);
      line->CalcLineHeight();
    }
    page.UpdateLines();
    saveTemplateFile(path, page);
  }

  QString folder;
  qz::test::FakePrinters printers;
  qz::test::PrinterServiceScope printerScope{printers};

 private:
  QList<QPointer<TReportDesignForm>> forms_;
};

}  // namespace qz::report::test
