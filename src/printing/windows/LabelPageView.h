#pragma once

#include "app/labeldriver/LabelPage.h"
#include "platform/widgets/DocumentPageView.h"

// Shows a label page as it prints, white on the screen, at a zoom in per
// cent of its true size.
class LabelPageView : public DocumentPageView
{
    Q_OBJECT
public:
    explicit LabelPageView(QWidget* parent = nullptr) : DocumentPageView(parent) {}

    void setPage(const LabelPage& page);
    const LabelPage& page() const { return page_; }

private:
    LabelPage page_;
};
