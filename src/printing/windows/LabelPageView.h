#pragma once

#include "printing/driver/LabelPage.h"

#include <QWidget>

// Shows a label page as it prints, white on the screen, at a zoom in per
// cent of its true size.
class LabelPageView : public QWidget
{
    Q_OBJECT
public:
    explicit LabelPageView(QWidget* parent = nullptr);

    void setPage(const LabelPage& page);
    const LabelPage& page() const { return page_; }
    void setZoom(int percent);
    int zoom() const { return zoom_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double pixelsPerInch() const;

    LabelPage page_;
    int zoom_ = 100;
};
