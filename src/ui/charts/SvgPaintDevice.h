// A paint device that writes what is painted on it as an SVG document:
// paths and polygons as <path>, text as <text> in its font, pictures as
// embedded PNG images, clipping as clip paths. It lets a chart be saved as
// vector graphics with Qt's own painting; gradients are drawn in their
// first colour.
#pragma once

#include <QPaintDevice>
#include <QSize>
#include <QString>
#include <memory>

namespace quarvel::ui {

class SvgPaintEngine;

class SvgPaintDevice final : public QPaintDevice {
 public:
  explicit SvgPaintDevice(QSize size);
  ~SvgPaintDevice() override;

  QPaintEngine* paintEngine() const override;
  // The document painted so far; complete once the painter has ended.
  QByteArray Document() const;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  QSize size_;
  std::unique_ptr<SvgPaintEngine> engine_;
};

}  // namespace quarvel::ui
