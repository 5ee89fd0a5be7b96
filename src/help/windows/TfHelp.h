#pragma once

#include "help/HelpList.h"

#include <QDialog>
#include <QList>

class TDM;
class HelpBrowser;
class QLabel;
class QPushButton;

// The help window: borderless, white, maximised. A banner with "Help
// Documents" across the top, on the left (Panel1) a link with an icon for
// each help document of HELP.URL and the Close button, and the browser (wb)
// showing the chosen document. The controls carry the object names the tests
// look up (Image1, Label1, Panel1, icon, i1, lb1, ..., btClose, wb).
class TfHelp : public QDialog
{
    Q_OBJECT
public:
    explicit TfHelp(TDM& dm, QWidget* parent = nullptr);

    // Builds the links from HELP.URL (once the context is started; again
    // when the window is shown and the laboratory sent another list since).
    void FormCreate();
    // A link or its icon was clicked: the document of entry k.
    void GoToHelpClick(int entryNumber);
    void btCloseClick() { close(); }

    HelpBrowser* browser() const { return browser_; }
    const QList<HelpEntry>& entries() const { return entries_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();

    TDM& dm_;
    QString listText_; // the HELP.URL the links were built from
    QList<HelpEntry> entries_;
    QList<QWidget*> links_; // the icons and labels of the entries
    QLabel* banner_;        // Image1
    QLabel* title_;         // Label1
    QWidget* panel_;        // Panel1
    QLabel* icon_;          // icon
    QPushButton* close_;    // btClose
    HelpBrowser* browser_;  // wb
};
