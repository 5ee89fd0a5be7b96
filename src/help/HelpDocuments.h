#pragma once

#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

class TDM;

// Help documents fetched from the laboratory's web site for the help
// window. They are public pages: the client uses the web-service client's
// time-out, certificate authority and proxy, but never its credentials.

// What a fetched document is, as far as the help window is concerned.
enum class HelpDocumentKind
{
    Page,      // HTML, shown in the window
    Text,      // plain text, shown in the window
    Image,     // a picture the window can draw
    Elsewhere, // anything else (a PDF, an office file): the desktop's browser opens it
    Failed,    // it did not arrive
};

struct HelpDocument
{
    HelpDocumentKind kind = HelpDocumentKind::Failed;
    QUrl url;
    QByteArray body;
    QString contentType;
    QString error; // why it did not arrive
};

// A client for help documents, set up from the context's web client.
HttpClient HelpClient(const TDM& dm);

// Fetches a document (GET, no fields) and tells what it is.
HelpDocument FetchHelpDocument(HttpClient& client, const QUrl& url);

// The kind of a document from its Content-Type, or, when the server names
// none or only a generic one, from its first bytes.
HelpDocumentKind HelpDocumentKindOf(const QString& contentType, const QByteArray& body);
