#pragma once

#include <QString>
#include <functional>

class TDM;

// The two smaller commands on the order list.

// "New Order List": when the list has a patient and the user answers Yes
// to "ALL DATA WILL BE CLEARED!!!", every patient, line and message is
// deleted (nothing is sent, no copy made) and the result is true. Otherwise
// "NO DATA TO BE CLEARED" is shown and nothing changes.
bool NewOrderList(TDM& dm);

// What "Sample Bags" printed.
struct SampleBagsPrinted
{
    QString orderId; // empty when there was none to print for
    int labels = 0;
};

// "Sample Bags": bag labels again, for the order id of the list in place
// (ORDER.XML is written afresh), else for the last confirmed list
// (ORDERID). bagCount is asked only when there is an order id; it gives the
// number of labels (0 or less prints none).
SampleBagsPrinted SampleBags(TDM& dm, const std::function<int()>& bagCount);
