// Writing a chart to a file: a PNG image or an SVG document, chosen by the
// file name's ending.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace quarvel::ui {

enum class TImageFormat { Png, Svg };

// By the ending ".png" or ".svg", in either letter case.
std::optional<TImageFormat> ImageFormatOf(const QString& fileName);

// The chart as it lies in its scene, at its own size.
QByteArray RenderChart(QChart& chart, TImageFormat format);

// Renders and writes the file; an old file stays as it was when the new one
// cannot be written. Raises std::runtime_error with the reason.
void SaveChart(QChart& chart, const QString& fileName);

}  // namespace quarvel::ui
