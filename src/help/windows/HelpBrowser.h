#pragma once

#include "help/HelpDocuments.h"

#include <QHash>
#include <QImage>
#include <QTextBrowser>
#include <QUrl>
#include <functional>

// The help window's browser: shows HTML pages, plain text and pictures
// fetched through our own HTTP client, the pictures of a page included.
// Links inside a page are followed the same way. Anything it cannot show (a
// PDF, an office file) goes to the desktop's browser. Only absolute http and
// https addresses are fetched or handed on.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    using Fetch = std::function<HelpDocument(const QUrl& url)>;
    using OpenElsewhere = std::function<bool(const QString& address)>;

    HelpBrowser(Fetch fetch, OpenElsewhere openElsewhere, QWidget* parent = nullptr);

    // Shows the document at the address.
    void navigate(const QString& address);
    // The address of the document shown; empty before the first.
    QUrl address() const { return address_; }

    // The most pictures one page may fetch.
    static constexpr int MaxPictures = 64;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    // fromPage: a link of the page shown was followed.
    void open(const QString& address, bool fromPage);
    void showPage(const HelpDocument& doc);
    void showMessage(const QString& text);
    // A PDF no browser opened: its pages drawn here. False when unreadable.
    bool showPdf(const HelpDocument& doc);
    void followLink(const QUrl& link);

    Fetch fetch_;
    OpenElsewhere openElsewhere_;
    QUrl address_;
    QHash<QUrl, QImage> pictures_; // the pictures of the page shown
};
