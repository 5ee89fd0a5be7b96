// The HL7 parser as the order import uses it: Load of an order file (with
// the parse file written) and the lookups of the import's default field map,
// on ORM^O01 messages of 10, 40 and 200 segments (bench/data), plus the bare
// parse and the growth with a long OBX-5 and with many segments.
// bench/hl7_compare.py runs this next to another HL7 library's parse.
#include "app/hl7/ParseText.h"
#include "app/hl7/Thl7.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString messageFile(int segments)
{
    return QStringLiteral(KESTROVA_SOURCE_DIR "/bench/data/orm_%1.hl7").arg(segments);
}

QString readMessage(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file));
    return QString::fromLatin1(f.readAll());
}

// The field map of the HL7 order import (keys of IMPORT.INI section HL7
// with their defaults) and the nine observations it reads.
enum class Read
{
    Value,
    Values,
    List,
};
struct FieldLookup
{
    Read read;
    const char* paths;
    const char* separator;
};
const FieldLookup kFieldMap[] = {
    {Read::Values, "PID.5.2,PID.5.3", " "},   // PATNAME
    {Read::Values, "PID.5.1", " "},           // PATLASTNAME
    {Read::Value, "PID.7", ""},               // BDATE
    {Read::Value, "PID.8", ""},               // SEX
    {Read::Values, "OBR.16.2,OBR.16.3", " "}, // PHYSICIAN
    {Read::Value, "IN1.4", ""},               // INSID
    {Read::Value, "IN1.36", ""},              // MEMBERID
    {Read::Value, "IN1.3", ""},               // PAYERID
    {Read::Value, "PV1.3", ""},               // LOCATION
    {Read::Values, "PV1.3.2", "-"},           // ROOM
    {Read::Value, "PV1.2", ""},               // IN_OUT
    {Read::Values, "PID.3,PID.18", "-"},      // EXLABID
    {Read::Values, "PID.13", "-"},            // PHONE
    {Read::Values, "NTE.3", " "},             // NOTES
    {Read::List, "OBR.4.1", ""},              // PROCEDURES
    {Read::List, "OBR.7", ""},                // COLLECTDT
};
const char* const kObservations[] = {"HEIGHT",   "WEIGHT",    "VOLUMEN", "CREAT",      "PREGWEEKS",
                                     "DIABETIC", "ABORTIONS", "LABORS",  "PREGNANCIES"};
constexpr int kLookupCount = int(std::size(kFieldMap) + std::size(kObservations));

struct Lookups
{
    std::vector<std::pair<FieldLookup, QString>> fields;
    std::vector<QString> observations;
    Lookups()
    {
        for (const FieldLookup& f : kFieldMap)
            fields.emplace_back(f, QString::fromLatin1(f.paths));
        for (const char* name : kObservations)
            observations.push_back(QString::fromLatin1(name));
    }
};

qsizetype readImportFields(const THL7& parser)
{
    static const Lookups lookups;
    qsizetype total = 0;
    for (const auto& [field, paths] : lookups.fields) {
        switch (field.read) {
        case Read::Value:
            total += parser.GetValue(paths).size();
            break;
        case Read::Values:
            total += parser.GetValues(paths, QString::fromLatin1(field.separator)).size();
            break;
        case Read::List:
            total += parser.GetValueList(paths).size();
            break;
        }
    }
    for (const QString& name : lookups.observations)
        total += parser.GetObservation(name).size();
    return total;
}

QString& programFolder()
{
    static QTemporaryDir dir;
    static QString path = dir.path() + QLatin1Char('/');
    return path;
}

// Load of the order file, parse file written, and the import's lookups.
void BM_Hl7Import(benchmark::State& state)
{
    const QString file = messageFile(int(state.range(0)));
    THL7 parser(programFolder());
    for (auto _ : state) {
        parser.Load(file, true);
        benchmark::DoNotOptimize(readImportFields(parser));
    }
    state.counters["lookups"] = kLookupCount;
}
BENCHMARK(BM_Hl7Import)->Arg(10)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Load alone (file read, parse, parse file written).
void BM_Hl7Load(benchmark::State& state)
{
    const QString file = messageFile(int(state.range(0)));
    THL7 parser(programFolder());
    for (auto _ : state)
        parser.Load(file, true);
}
BENCHMARK(BM_Hl7Load)->Arg(10)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The bare parse of a message in memory into the parse text.
void BM_Hl7ParseText(benchmark::State& state)
{
    const QString message = readMessage(messageFile(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseMessage(message));
}
BENCHMARK(BM_Hl7ParseText)->Arg(10)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);

// Growth with the size of one value: an OBX-5 of N bytes.
void BM_Hl7LongObservation(benchmark::State& state)
{
    QString message = readMessage(messageFile(40));
    message += QStringLiteral("OBX|3|FT|REPORT^PATIENT HISTORY^L||");
    for (qsizetype i = 0; i < state.range(0); ++i)
        message += QChar(u'A' + char16_t(i % 26));
    message += QStringLiteral("||||||F\r");
    THL7 parser(programFolder());
    for (auto _ : state) {
        parser.Load(message, false);
        benchmark::DoNotOptimize(readImportFields(parser));
        benchmark::DoNotOptimize(parser.GetObservation(QStringLiteral("HISTORY")));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * message.size());
}
BENCHMARK(BM_Hl7LongObservation)
    ->RangeMultiplier(2)
    ->Range(8 << 10, 64 << 10)
    ->Arg(65 << 10)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

// Growth with the number of segments: orders of ORC, OBR and two OBX.
void BM_Hl7ManySegments(benchmark::State& state)
{
    QString message = readMessage(messageFile(10));
    for (qsizetype i = 10; i < state.range(0); ++i) {
        switch (i % 4) {
        case 0:
            message += QStringLiteral("ORC|NW|ORD%1|||SC\r").arg(i);
            break;
        case 1:
            message += QStringLiteral("OBR|%1|ORD%1||T%1^TEST %1^L|||20261212080000\r").arg(i);
            break;
        default:
            message += QStringLiteral("OBX|%1|NM|%1^OBSERVATION %1^LN||%1|mg|||||F\r").arg(i);
            break;
        }
    }
    THL7 parser(programFolder());
    for (auto _ : state) {
        parser.Load(message, false);
        benchmark::DoNotOptimize(readImportFields(parser));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Hl7ManySegments)
    ->RangeMultiplier(2)
    ->Range(1250, 10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
