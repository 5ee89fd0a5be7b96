// The patient list on a real embedded database: opening a day's list of
// 2000 patients, storing a new patient (insert and read-back), and adding a
// procedure line.
#include "TestFolder.h"
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "entry/ProcedureSelection.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"

#include <benchmark/benchmark.h>

namespace {
// Site holds one program folder with deployment settings, an installed database, a started
// context, one chemistry procedure (GLU) and 2000 patients; every benchmark of the file shares it.
struct Site
{
    Site()
    {
        folder.write(QStringLiteral("DEPLOYMENT.INI"),
                     "[Database]\nUser=SYSDBA\nPassword=masterkey\n[Workstation]\nNumber=3\n");
        folder.installDatabase();
        dm = StartedContext(prompts, clock);
        dm->ibdb.execute(QStringLiteral("INSERT INTO DEPTS VALUES ('CH', 'CHEMISTRY', 'C')"));
        dm->ibdb.execute(QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, "
                                        "DEPTID2, COUNTER) VALUES ('GLU', 'GLUCOSE', 'CH', 1)"));
        dm->ibdb.execute(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2000) DO BEGIN "
            "INSERT INTO PATFILE (LABID, PAT_IDX, PNAME, PLAST, AGE, AGEU, RLABID, PARAMS) "
            "VALUES (1000000 + :I, 1000000 + :I, 'JANE', 'DOE' || :I, 30, 'Y', 'R' || :I, "
            "'P1=70' || ASCII_CHAR(13) || ASCII_CHAR(10)); I = I + 1; END END"));
        // The list is reopened once the 2000 rows are in, before any benchmark runs.
        dm->tbPats.reopen();
    }

    TestFolder folder;
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 1, 15), QTime(9, 0))};
    std::unique_ptr<TDM> dm;
};

Site& site()
{
    // A function-local static, built on the first call; each benchmark makes that call before its
    // timed loop, so the setup counts in no timing.
    static Site s;
    return s;
}

void BM_OpenPatientList(benchmark::State& state)
{
    Site& s = site();
    // Each iteration closes and reopens the list, so it times a full reload of the patients;
    // DoNotOptimize keeps the record count from being dropped.
    for (auto _ : state) {
        s.dm->tbPats.close();
        s.dm->tbPats.open();
        benchmark::DoNotOptimize(s.dm->tbPats.recordCount());
    }
    state.counters["patients"] = s.dm->tbPats.recordCount();
}
BENCHMARK(BM_OpenPatientList)->Unit(benchmark::kMillisecond);

void BM_NewPatientStored(benchmark::State& state)
{
    Site& s = site();
    for (auto _ : state)
        NewPatient(*s.dm);
}
// The run is fixed at 50 iterations because each one stores another patient in the shared
// database.
BENCHMARK(BM_NewPatientStored)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_AddProcedure(benchmark::State& state)
{
    Site& s = site();
    // The list is moved to its first row once, outside the timed loop, and all 50 iterations then
    // run from that position.
    s.dm->tbPats.first();
    for (auto _ : state)
        AddProcedure(*s.dm, QStringLiteral("GLU"));
}
BENCHMARK(BM_AddProcedure)->Unit(benchmark::kMillisecond)->Iterations(50);
} // namespace
