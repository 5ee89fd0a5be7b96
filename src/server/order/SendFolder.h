#pragma once

#include <QString>

// The program folder's files that a send writes and reads, each resolved
// once before the send (an existing file spelt in another letter case is
// the same file).
struct SendFolder
{
    QString path;           // the program folder, ending in "/"
    QString orderList;      // ORDER.XML: the rows exported
    QString sentOrder;      // ORDER_SENT.XML: the text packed into "/ORDER"
    QString lastOrderReply; // LASTORDER.TXT: the laboratory's reply to it
    QString sentOrders;     // SENT_ORDERS.TXT: the order ids posted and cleared
    QString lastList;       // Last.xml: the copy of the list that was sent
};

SendFolder SendFolderOf(const QString& programFolder);
