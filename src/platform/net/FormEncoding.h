#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One name=value pair of an HTML form body.
struct FormField
{
    QString name;
    QString value;
};

// Encodes one name or value for the form body: a blank becomes "+"; the
// characters + & * % < > # { } | \ ^ ~ [ ] ' ? ! = / : $ and the double
// quote, and every byte of 128 or above, become "%" and two upper-case
// hexadecimal digits; every other byte is sent as it is. Text is sent as
// UTF-8.
QByteArray formEncode(const QString& text);

// The whole body: name=value pairs joined by "&" in the order given.
QByteArray formBody(const QList<FormField>& fields);

// The reverse, as a server reads a form body: "+" is a blank, "%XX" a byte.
// Pairs keep their order; a name may repeat.
QList<FormField> formDecode(const QByteArray& body);
