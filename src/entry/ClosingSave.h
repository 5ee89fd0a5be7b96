#pragma once

class TDM;

// What becomes of the patient being edited when the program ends.
enum class ClosingOutcome
{
    Saved,     // stored (or nothing was being edited)
    Discarded, // it could not be stored and its changes were dropped
    Stay,      // it could not be stored and the user chose not to close
};

// Stores the patient being edited, as "Save Changes" does, before the
// program ends. When it cannot be stored (a refused date, a database
// error) and the way out allows a question, the user is told why and asked
// whether to close anyway; otherwise the reason is written to the program's
// error output and the changes are dropped.
ClosingOutcome SaveBeforeClosing(TDM& dm, bool mayAsk);
