// Saving and printing the report through the window: the save dialog with
// its filter, folder and proposed name, the bytes written, the question
// before overwriting, and print jobs with and without a printer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrinter>
#include <cstdio>
#include <memory>

#include "ModalAnswerer.h"
#include "WindowFixture.h"

namespace quarvel::testing {
namespace {

// Serves both as the lines put into the window and, through Joined, as the bytes expected in a
// saved file.
const std::vector<std::string> LINES = {
    "PosEx_RTLFixed\t0\t412\t388\t800",
    "PosEx_Vell_IA32_6_a\t0\t301\t290\t591",
    "PosEx_Nolt_IA32_63_d\t4\t9999\t9999\t9999",
};

// Every line gets a CR LF, the last one too, and no lines give no bytes.
std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The output of a command, or nothing when it could not run.
std::string CommandOutput(const std::string& command) {
  // The deleter closes the pipe on every way out and waits for the command to end. It is not
  // called for a null pointer, so a failed popen needs no cleanup.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string output;
  char buffer[4096];
  while (std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, count);
  return output;
}

// The value of one "Name: value" line of pdfinfo's output.
std::string InfoField(const std::string& info, const std::string& name) {
  const std::size_t line = info.find(name + ":");
  if (line == std::string::npos) return {};
  // Skips the blanks that pad the column, so "Pages:          2" gives "2".
  const std::size_t value = info.find_first_not_of(' ', line + name.size() + 1);
  return info.substr(value, info.find('\n', value) - value);
}

class ReportFilesWindowTest : public WindowTest {
 protected:
  // The report lines are added after Start(), so every test here begins with the three lines
  // already in the window.
  void SetUp() override {
    WindowTest::SetUp();
    Start();
    for (const std::string& line : LINES) window->ReportAppend(line);
  }

  // Saves through the dialog, choosing Name; records what the dialog
  // offered.
  ModalAnswerer SaveAs(const std::string& name) {
    // The answerer cannot be copied, and its timer callback holds its address. Returning it as a
    // temporary builds it directly in the caller's variable, so that address stays right. The name
    // is captured by value because the callback runs after this function has returned.
    return ModalAnswerer([this, name](QWidget& dialog) {
      if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
        // This is the object name of the input line in Qt's own file dialog; a native dialog of
        // the platform has no such child widget.
        QLineEdit* nameEdit = files->findChild<QLineEdit*>("fileNameEdit");
        offeredFolder = files->directory().absolutePath().toStdString();
        offeredName = nameEdit->text().toStdString();
        offeredFilters = files->nameFilters();
        confirmsOverwrite = !files->testOption(QFileDialog::DontConfirmOverwrite);
        offeredSuffix = files->defaultSuffix().toStdString();
        nameEdit->setText(QString::fromStdString(folder.Path() + "/" + name));  // typed by the user
        // QFileDialog makes accept() protected, but the public one of QDialog is virtual, so the
        // call through the base class still runs the file dialog's own version with its overwrite
        // question.
        static_cast<QDialog*>(files)->accept();  // the dialog's own Save button
        return;
      }
      // Other dialogs, such as the question before overwriting, get the default answer: OK, or Yes
      // when there is no OK button.
      ModalAnswerer::Accept(dialog);
    });
  }

  // Filled in by the answer while the file dialog is open, so they are meaningful only after the
  // click that opened it has returned.
  std::string offeredFolder, offeredName, offeredSuffix;
  QStringList offeredFilters;
  bool confirmsOverwrite = false;
};

TEST_F(ReportFilesWindowTest, SaveOffersTheResultsNameInTheProgramFolderAndWritesCrLfLines) {
  {
    // The answerer has to exist before the click, because the click returns only after the modal
    // dialog has been closed.
    ModalAnswerer answerer = SaveAs("saved.txt");
    Button("SaveAsSpeedButton").click();
  }
  EXPECT_EQ(offeredFolder, folder.Path());
  EXPECT_EQ(offeredName, "PosEx_1.6.4_Results_" + environment.cpuString + ".txt");
  EXPECT_EQ(offeredFilters, QStringList{"Text files (*.txt)"});
  EXPECT_TRUE(confirmsOverwrite);
  EXPECT_EQ(offeredSuffix, "");
  EXPECT_EQ(ReadBytes("saved.txt"), Joined(LINES));
}

TEST_F(ReportFilesWindowTest, SaveAsksBeforeReplacingAFile) {
  WriteBytes("saved.txt", "old contents\r\n");
  ModalAnswerer answerer = SaveAs("saved.txt");
  Button("SaveAsSpeedButton").click();
  // First comes the file dialog, then the question it opens, which the default answer confirms
  // with Yes; only then are the old contents replaced.
  ASSERT_EQ(answerer.seen.size(), 2u);
  EXPECT_EQ(answerer.seen[1].kind, "QMessageBox");
  EXPECT_NE(answerer.seen[1].text.find("saved.txt"), std::string::npos) << answerer.seen[1].text;
  EXPECT_EQ(ReadBytes("saved.txt"), Joined(LINES));
}

TEST_F(ReportFilesWindowTest, CancellingTheDialogWritesNothing) {
  ModalAnswerer answerer;  // rejects the dialog
  Button("SaveAsSpeedButton").click();
  ASSERT_EQ(answerer.seen.size(), 1u);
  EXPECT_EQ(answerer.seen[0].kind, "QFileDialog");
  EXPECT_TRUE(FolderEntries().empty());
}

// Every byte value but the line ends goes to the file as it is.
TEST_F(ReportFilesWindowTest, SavingKeepsEveryByteOfTheLines) {
  std::string allBytes;
  // Takes the 253 values from 1 to 255 without CR and LF; the tab is among them, and zero is not
  // tried.
  for (int value = 1; value < 256; ++value)
    if (value != '\r' && value != '\n') allBytes += static_cast<char>(value);
  window->ReportClear();
  window->ReportAppend(allBytes);
  window->ReportSaveToFile("bytes.txt");
  EXPECT_EQ(ReadBytes("bytes.txt"), allBytes + "\r\n");
}

TEST_F(ReportFilesWindowTest, SavingIntoAMissingFolderGivesAMessageAndWritesNothing) {
  ModalAnswerer answerer = SaveAs("missing/saved.txt");
  Button("SaveAsSpeedButton").click();
  ASSERT_FALSE(answerer.seen.empty());
  EXPECT_EQ(answerer.seen.back().kind, "QMessageBox");
  // Only the start of the message is compared, so the reason that follows the file name may vary.
  EXPECT_EQ(answerer.seen.back().text.rfind("Cannot create file \"" + folder.Path() + "/missing/saved.txt\".", 0), 0u)
      << answerer.seen.back().text;
  EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(ReportFilesWindowTest, PrintingWithoutAPrinterSaysSo) {
  // A null printer stands for a system without a default printer.
  window->SetPrinterSource([] { return nullptr; });
  ModalAnswerer answerer;
  Button("PrintSpeedButton").click();
  ASSERT_EQ(answerer.seen.size(), 1u);
  EXPECT_EQ(answerer.seen[0].kind, "QMessageBox");
  EXPECT_EQ(answerer.seen[0].text, "There is no default printer currently selected");
  EXPECT_TRUE(window->isVisible());
}

TEST_F(ReportFilesWindowTest, PrintingMakesOneTitledDocumentOfTheReportLines) {
  if (std::string(QUARVEL_PDFTOTEXT).empty() || std::string(QUARVEL_PDFINFO).empty())
    GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
  // Enough lines for a second page.
  for (int i = 0; i < 120; ++i) window->ReportAppend("PosEx_Mox_IA32_2_b\t" + std::to_string(i) + "\tPassed");
  const std::string pdf = folder.Path() + "/report.pdf";
  int jobs = 0;
  // The path and the counter are captured by reference; both live until the test ends, so they are
  // valid when the click calls the source.
  window->SetPrinterSource([&pdf, &jobs] {
    ++jobs;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdf));
    return printer;
  });
  ModalAnswerer answerer;
  Button("PrintSpeedButton").click();
  // With a printer at hand, the job must go through without any dialog.
  EXPECT_TRUE(answerer.seen.empty());
  EXPECT_EQ(jobs, 1);

  const std::string info = CommandOutput(std::string(QUARVEL_PDFINFO) + " '" + pdf + "'");
  EXPECT_EQ(InfoField(info, "Title"), "PosEx Benchmark Results") << info;
  EXPECT_EQ(InfoField(info, "Pages"), "2") << info;
  // Fields after a TAB start at the tab stops, so each field comes out as a
  // word of its own, in line order.
  const std::string text = CommandOutput(std::string(QUARVEL_PDFTOTEXT) + " -layout '" + pdf + "' -");
  // Each search starts behind the field found before, so the fields must appear in the order of
  // the report. A field that stands only earlier in the text counts as missing.
  std::size_t at = 0;
  for (const std::string& line : window->ReportLines()) {
    std::size_t start = 0;
    while (true) {
      const std::size_t tab = line.find('\t', start);
      const std::string field = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      at = text.find(field, at);
      ASSERT_NE(at, std::string::npos) << "missing field " << field << " of " << line;
      at += field.size();
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
  }
}

}  // namespace
}  // namespace quarvel::testing
