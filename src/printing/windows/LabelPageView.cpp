/*
 * Keeps its own copy of the label page and shows that page's document rendering.
 */
#include "printing/windows/LabelPageView.h"

void LabelPageView::setPage(const LabelPage& page)
{
    page_ = page;
    setDocument(page.toDocument());
}
