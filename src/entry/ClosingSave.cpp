/*
 * Decides what happens to the patient being edited when the program closes. It tries to save; if
 * saving throws, it either asks whether to close anyway, or logs the reason and drops the edit.
 */
#include "entry/ClosingSave.h"

#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "platform/core/Error.h"
#include "platform/core/UserPrompts.h"

ClosingOutcome SaveBeforeClosing(TDM& dm, bool mayAsk)
{
    // With no edit pending there is nothing to lose, so this counts as Saved.
    if (!dm.tbPats.isEditing())
        return ClosingOutcome::Saved;
    try {
        SavePatient(dm);
        return ClosingOutcome::Saved;
    } catch (const KestrovaError& e) {
        if (mayAsk &&
            !dm.prompts().AskYesNo(QStringLiteral("Close Kestrova"),
                                   QStringLiteral("The patient being edited cannot be saved: "
                                                  "%1\n\nClose anyway and lose these changes?")
                                       .arg(e.text())))
            return ClosingOutcome::Stay;
        if (!mayAsk) // nobody is there to answer: the reason goes to the program's output
            qWarning("kestrova: the patient being edited could not be saved: %s",
                     qUtf8Printable(e.text()));
        // The failed edit is cancelled so the patient table is no longer in edit mode while the
        // program closes.
        dm.tbPats.cancel();
        return ClosingOutcome::Discarded;
    }
}
