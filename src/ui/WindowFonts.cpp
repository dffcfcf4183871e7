/*
 * Builds the window's fonts from family lists in order of preference, a style hint and a size. The
 * public functions differ only in these three, which FontOf puts together.
 */
#include "ui/WindowFonts.h"

#include <QStringList>

namespace quarvel::ui {
namespace {

constexpr int FORM_FONT_PIXELS = 11;
constexpr int RADIO_ITEM_FONT_PIXELS = 9;

// The first family the system has wins; the style hint covers a system with
// none of them.
QFont FontOf(const QStringList& families, QFont::StyleHint hint, int pixels) {
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(hint);
  // A size in pixels, unlike one in points, does not change with the screen's resolution, so texts
  // keep fitting controls laid out in pixels.
  font.setPixelSize(pixels);
  return font;
}

QStringList SansFamilies() { return {"DejaVu Sans", "Liberation Sans", "Arial", "Helvetica"}; }

// The last entry is of normal width: a wider face is taken when no narrow one is installed.
QStringList CondensedFamilies() {
  return {"DejaVu Sans Condensed", "Liberation Sans Narrow", "Nimbus Sans Narrow", "Arial Narrow", "DejaVu Sans"};
}

QStringList SerifFamilies() { return {"DejaVu Serif", "Liberation Serif", "Times New Roman", "Times"}; }

}  // namespace

QFont FormFont() { return FontOf(SansFamilies(), QFont::SansSerif, FORM_FONT_PIXELS); }

QFont ReportFont() { return FontOf(CondensedFamilies(), QFont::SansSerif, FORM_FONT_PIXELS); }

QFont RadioItemFont() { return FontOf(SansFamilies(), QFont::SansSerif, RADIO_ITEM_FONT_PIXELS); }

QFont ValidateAllButtonFont() { return FontOf(SerifFamilies(), QFont::Serif, FORM_FONT_PIXELS); }

}  // namespace quarvel::ui
