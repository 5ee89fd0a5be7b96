/*
 * Checks the procedure catalogue helpers against the fixture database held in `dm`. It covers
 * ordering and prefix search over `tbProcs`, adding and deleting the current patient's procedure
 * lines, code lookups and usage counts, and the selection panel's items and batch addition.
 * `SortCatalogue` must run before `SearchCatalogue` for the same tab, because the search follows
 * the order that sort leaves. Any addition needs a patient with complete demographics, which is
 * why most tests call `addCompletePatient` first.
 */
#include "entry/ProcedureSelection.h"

#include "EntryFixture.h"
#include "platform/core/Error.h"

class ProcedureSelectionTest : public EntryFixture
{};

TEST_F(ProcedureSelectionTest, CatalogueOrdersAndPrefixSearch)
{
    // Reads `GENERICCODE` from every row in the dataset's current order, so each check sees the
    // order the last sort left.
    const auto codes = [&] {
        QStringList c;
        for (int r = 0; r < dm->tbProcs.recordCount(); ++r)
            c << dm->tbProcs.textAt(r, QStringLiteral("GENERICCODE"));
        return c;
    };
    // The expected order before any sort puts lowercase `gl2` after `ZZZ`.
    EXPECT_EQ(codes(),
              (QStringList{QStringLiteral("ABC-1"), QStringLiteral("CBC"), QStringLiteral("GLU"),
                           QStringLiteral("ZZZ"), QStringLiteral("gl2")}));
    // For tab 1 only the first three rows are checked; the rest of the order is left open.
    SortCatalogue(*dm, 1);
    EXPECT_EQ(codes().mid(0, 3),
              (QStringList{QStringLiteral("CBC"), QStringLiteral("GLU"), QStringLiteral("ABC-1")}));
    SortCatalogue(*dm, 2);
    EXPECT_EQ(codes().first(), QStringLiteral("ABC-1"));

    // Each case gives the tab to sort and search by, the typed text, and the code expected to be
    // current afterwards.
    struct Case
    {
        int tab;
        const char* text;
        const char* code; // the current row after the search; null: not found, no move
    } cases[] = {
        {0, "GLU", "GLU"},
        {0, "ZI", "ZZZ"},
        {0, "glu", "gl2"},
        {0, "XYZ", nullptr},
        {2, "CB", "CBC"},
        {2, "GL", "GLU"},
        {2, "ALB", nullptr},
        // a code typed on the other tabs: whole, or begun where no description begins so
        {0, "CBC", "CBC"},
        {1, "CBC", "CBC"},
        {0, "CB", "CBC"},
        {0, "ABC-1", "ABC-1"},
        {1, "ZZZ", "ZZZ"},
    };
    // Every case re-sorts for its own tab, because a search runs over the order the sort left.
    for (const Case& c : cases) {
        SortCatalogue(*dm, c.tab);
        // Starting on the last row means a successful search has to move the cursor, while a
        // failed one leaves `before` unchanged. For example, "XYZ" on tab 0 returns false and the
        // current code stays whatever the last row holds.
        dm->tbProcs.last();
        const QString before = dm->tbProcs.text(QStringLiteral("GENERICCODE"));
        const bool found = SearchCatalogue(*dm, c.tab, QString::fromLatin1(c.text));
        // Streaming the typed text names the failing case in the test output.
        EXPECT_EQ(found, c.code != nullptr) << c.text;
        EXPECT_EQ(dm->tbProcs.text(QStringLiteral("GENERICCODE")),
                  c.code ? QString::fromLatin1(c.code) : before)
            << c.text;
    }
}

TEST_F(ProcedureSelectionTest, AddNeedsCompleteDemographics)
{
    // A freshly created patient has no name, birth date or age. `AddProcedure` therefore refuses
    // with `Incomplete`, shows exactly one notice, and writes no line.
    NewPatient(*dm);
    EXPECT_EQ(AddProcedure(*dm, QStringLiteral("GLU")), AddOutcome::Incomplete);
    ASSERT_EQ(prompts.shownOfKind(QStringLiteral("notice")).size(), 1);
    EXPECT_EQ(prompts.shown().last().first, QStringLiteral("Incomplete Demographics Information"));
    EXPECT_EQ(prompts.shown().last().second, QStringLiteral("Check Name, Birth Date or Age"));
    EXPECT_EQ(PatientLineCount(*dm), 0);

    addCompletePatient();
    // a patient still being typed is stored before its first line
    dm->tbPats.edit();
    // The value is set while `tbPats` is in Edit, so the add below meets unsaved typing.
    dm->tbPats.setValue(QStringLiteral("ROOM"), QStringLiteral("12"));
    EXPECT_EQ(AddProcedure(*dm, QStringLiteral("GLU")), AddOutcome::Added);
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Browse);
    EXPECT_EQ(AddProcedure(*dm, QStringLiteral("CBC")), AddOutcome::Added);
    // GLU was added first, yet the expected list reads CBC, GLU, so this comparison does not
    // follow the order of insertion.
    EXPECT_EQ(lineCodes(), (QStringList{QStringLiteral("CBC"), QStringLiteral("GLU")}));
    // a code the patient has is not added again: it would be sent and labelled twice
    EXPECT_EQ(AddProcedure(*dm, QStringLiteral("CBC")), AddOutcome::AlreadyOrdered);
    EXPECT_EQ(lineCodes(), (QStringList{QStringLiteral("CBC"), QStringLiteral("GLU")}));
    // The notice joins code and description with an en dash (U+2013). Its wording depends on the
    // outcome: "Added …" versus "… already ordered".
    EXPECT_EQ(AddedNotice(AddOutcome::Added, QStringLiteral("CBC"), QStringLiteral("BLOOD COUNT")),
              QStringLiteral("Added CBC \u2013 BLOOD COUNT"));
    EXPECT_EQ(AddedNotice(AddOutcome::AlreadyOrdered, QStringLiteral("CBC"),
                          QStringLiteral("BLOOD COUNT")),
              QStringLiteral("CBC \u2013 BLOOD COUNT already ordered"));
    // The refused duplicate leaves the current patient line with its department name filled, here
    // CHEMISTRY.
    EXPECT_EQ(dm->tbPatProcs.text(QStringLiteral("DEPTNAME")), QStringLiteral("CHEMISTRY"));
}

TEST_F(ProcedureSelectionTest, DeleteOneAndAll)
{
    // A second patient with its own GLU line lets the test show that deleting "ALL" stays within
    // the current patient.
    addCompletePatient(QStringLiteral("OTHER"));
    AddProcedure(*dm, QStringLiteral("GLU"));
    addCompletePatient();
    DeleteProcedures(*dm, QString()); // no lines: nothing happens
    EXPECT_EQ(PatientLineCount(*dm), 0);
    AddProcedure(*dm, QStringLiteral("GLU"));
    AddProcedure(*dm, QStringLiteral("CBC"));
    dm->tbPatProcs.first(); // by department: CHEMISTRY first
    // An empty selector deletes only the current line. Here that is the CHEMISTRY line, so CBC is
    // left.
    DeleteProcedures(*dm, QString());
    EXPECT_EQ(lineCodes(), QStringList{QStringLiteral("CBC")});
    AddProcedure(*dm, QStringLiteral("GLU"));
    // "ALL" removes every line of the current patient, including the GLU just re-added.
    DeleteProcedures(*dm, QStringLiteral("ALL"));
    EXPECT_EQ(PatientLineCount(*dm), 0);
    // Moving to the first patient reaches OTHER, the one stored first.
    dm->tbPats.first();
    EXPECT_EQ(PatientLineCount(*dm), 1); // the other patient keeps its line
}

TEST_F(ProcedureSelectionTest, LookupsCountAndFindCodes)
{
    EXPECT_EQ(CountUsedProcedures(*dm), 3);
    EXPECT_EQ(FindProcedureCode(*dm, QStringLiteral("CBC")), QStringLiteral("CBC"));
    // The lookup is exact and case-sensitive: lowercase "cbc" finds nothing.
    EXPECT_EQ(FindProcedureCode(*dm, QStringLiteral("cbc")), QString());
    // A code containing quotes yields an empty result rather than returning some row.
    EXPECT_EQ(FindProcedureCode(*dm, QStringLiteral("X' OR '1'='1")), QString());
}

TEST_F(ProcedureSelectionTest, SelectionPanelAddsTickedCodesAndPrintsOnce)
{
    // a quote in a description and a "-" in a code travel whole
    dm->ibdb.execute(QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, "
                                    "COUNTER) VALUES ('VD-25', 'VITAMIN \"D\" 25-OH', 'CH', 2)"));
    // Flattens each item to "code | text" so a whole list can be compared in one assertion.
    const auto shown = [](const QList<SelectionItem>& items) {
        QStringList out;
        for (const SelectionItem& item : items)
            out << item.code + QStringLiteral(" | ") + item.text;
        return out;
    };
    // Only procedures with a usage counter are listed; the inserted VD-25 has COUNTER 2, giving
    // four items. Each item's text is code, hyphen, description, with quotes and hyphens kept.
    EXPECT_EQ(
        shown(SelectionItems(*dm, false)),
        (QStringList{QStringLiteral("CBC | CBC-BLOOD COUNT"), QStringLiteral("GLU | GLU-GLUCOSE"),
                     QStringLiteral("VD-25 | VD-25-VITAMIN \"D\" 25-OH"),
                     QStringLiteral("ABC-1 | ABC-1-ALBUMIN")}));
    // Passing true orders by description, so ABC-1 (ALBUMIN) comes first.
    EXPECT_EQ(shown(SelectionItems(*dm, true)).first(), QStringLiteral("ABC-1 | ABC-1-ALBUMIN"));

    addCompletePatient();
    int printed = 0;
    // The patient has no lines yet, so the batch triggers the label printer exactly once for both
    // codes.
    AddSelectedProcedures(*dm, {QStringLiteral("CBC"), QStringLiteral("GLU")}, [&] { ++printed; });
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(lineCodes(), (QStringList{QStringLiteral("CBC"), QStringLiteral("GLU")}));
    // a ticked code the patient has already is left out, and named
    EXPECT_EQ(AddSelectedProcedures(
                  *dm, {QStringLiteral("ABC-1"), QStringLiteral("CBC"), QStringLiteral("VD-25")},
                  [&] { ++printed; })
                  .alreadyOrdered,
              QStringList{QStringLiteral("CBC")});
    EXPECT_EQ(printed, 1); // the patient had lines already
    EXPECT_EQ(lineCodes(), (QStringList{QStringLiteral("ABC-1"), QStringLiteral("CBC"),
                                        QStringLiteral("GLU"), QStringLiteral("VD-25")}));

    // a failing addition still refreshes and prints, then reports
    addCompletePatient(QStringLiteral("ROE"));
    // The overlong code makes the batch throw. This happens only after GLU is stored and labels
    // have printed.
    EXPECT_THROW(AddSelectedProcedures(*dm,
                                       {QStringLiteral("GLU"), QStringLiteral("WAYTOOLONGCODE")},
                                       [&] { ++printed; }),
                 KestrovaError);
    // Printed went from 1 to 2 in the failing batch.
    EXPECT_EQ(printed, 2);
    EXPECT_EQ(lineCodes(), QStringList{QStringLiteral("GLU")});
}

TEST_F(ProcedureSelectionTest, NoUsedProceduresGiveAnEmptyPanel)
{
    // With every usage counter cleared, both the panel list and the count drop to nothing.
    dm->ibdb.executeProcedure(QStringLiteral("PROCEDURES_CLEAR_COUNTER"));
    EXPECT_TRUE(SelectionItems(*dm, false).isEmpty());
    EXPECT_EQ(CountUsedProcedures(*dm), 0);
}
