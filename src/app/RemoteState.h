#pragma once

#include "platform/data/MemTable.h"

// What the latest exchanges with the laboratory left for the windows to
// show. The remote operations return their outcome as a value
// (server/RemoteResult.h) and set these fields once, when a call is over;
// operations read the value, never these fields.
struct RemoteState
{
    bool LastRequestOk = false; // the latest web-service call succeeded
    bool DownloadOk = false;    // the latest server-list download succeeded
    MemTable vt;                // the latest query's result set (closed)
    MemTable vt2;               // the second table of the synchronisation
};
