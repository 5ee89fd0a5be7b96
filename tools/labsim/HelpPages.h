#pragma once

#include "HttpServer.h"

#include <QString>
#include <optional>

// The laboratory's public help documents, served without credentials under
// "/help/": an HTML guide with a picture and a link, the picture, and a
// PDF. HelpList gives the lines of the configuration text HELP.URL that
// name them at a base address.
namespace HelpPages {

// The document at a name below "/help/" ("ordering.html"); nothing for an
// unknown name.
std::optional<HttpReply> document(const QString& name);

// "1=Ordering guide|<base>/help/ordering.html" and the others, CR LF after each.
QString helpList(const QString& base);

} // namespace HelpPages
