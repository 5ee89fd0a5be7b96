#pragma once

#include "platform/print/PageDocument.h"

#include <QWidget>

// Shows one page of a recorded document, white as paper, at a zoom in per
// cent of its true size. It draws from the document's record, so it shows
// exactly what prints.
class DocumentPageView : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentPageView(QWidget* parent = nullptr);

    void setDocument(const PageDocument& document);
    const PageDocument& document() const { return document_; }
    // The page shown, from 0; kept within the document.
    void setPage(int index);
    int page() const { return page_; }
    void setZoom(int percent);
    int zoom() const { return zoom_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double pixelsPerInch() const;
    void resizeToPage();

    PageDocument document_;
    int page_ = 0;
    int zoom_ = 100;
};
