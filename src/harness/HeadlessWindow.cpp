/*
 * Swaps report lines and refuses to save or print where no window exists.
 */
#include "harness/HeadlessWindow.h"

#include <stdexcept>
#include <utility>

namespace quarvel {

void THeadlessWindow::ReportExchange(int first, int second) {
  // Both at calls check their index before the swap, so a bad one raises std::out_of_range with
  // the report unchanged.
  std::swap(report_.at(static_cast<std::size_t>(first)), report_.at(static_cast<std::size_t>(second)));
}

void THeadlessWindow::ReportSaveToFile(const std::string& fileName) {
  throw std::runtime_error("Cannot save the report to \"" + fileName + "\": there is no window");
}

void THeadlessWindow::ReportPrint(const std::string&) {
  throw std::runtime_error("Cannot print the report: there is no window");
}

}  // namespace quarvel
