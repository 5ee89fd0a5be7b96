// Speed of the validation rules: ApplyRule with the default rules of the
// HL7 import over many different patients, one HL7 file's 27 rules, and
// plain expressions of the script engine.
#include "app/validation/ValidationLibrary.h"
#include "import/ImportRules.h"
#include "platform/core/ScriptedPrompts.h"
#include "script/ScriptEngine.h"

#include <QDir>
#include <QTemporaryDir>
#include <array>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// The default rules of the HL7 import, in the order applied, taken from the
// import's own catalogue so the benchmark times the texts a site starts with.
const ImportRule kRules[] = {
    Hl7Rules::Name,      Hl7Rules::LastName,  Hl7Rules::FullName,  Hl7Rules::BDate,
    Hl7Rules::Age,       Hl7Rules::AgeU,      Hl7Rules::Sex,       Hl7Rules::Physician,
    Hl7Rules::Mc,        Hl7Rules::InsId,     Hl7Rules::MemberId,  Hl7Rules::PayerId,
    Hl7Rules::Location,  Hl7Rules::Room,      Hl7Rules::InOut,     Hl7Rules::ExLabId,
    Hl7Rules::Phone,     Hl7Rules::Params[0], Hl7Rules::Params[1], Hl7Rules::Params[2],
    Hl7Rules::Params[3], Hl7Rules::Params[4], Hl7Rules::Params[5], Hl7Rules::Params[6],
    Hl7Rules::Params[7], Hl7Rules::Params[8], Hl7Rules::Notes,
};
constexpr int kRuleCount = sizeof kRules / sizeof kRules[0];
static_assert(kRuleCount == 27);

// The rules as the import hands them over: texts made once, as the engine
// receives them from the settings file.
struct PreparedRule
{
    QString key;
    QString rule;
    QChar kind;
};

const std::vector<PreparedRule>& preparedRules()
{
    static const std::vector<PreparedRule> list = [] {
        std::vector<PreparedRule> rules;
        for (const ImportRule& r : kRules)
            rules.push_back({r.keyText(), r.defaultText(), QLatin1Char(r.kind)});
        return rules;
    }();
    return list;
}

using Patient = std::array<QString, kRuleCount>;

// The field values of one synthetic HL7 file; every patient differs.
Patient makePatient(int n)
{
    const QString first = QStringLiteral("JOHN%1").arg(n);
    const QString last = QStringLiteral("DOE-MILLER%1").arg(n);
    return Patient{
        first,
        last,
        last + QStringLiteral(", ") + first,
        QStringLiteral("%1/%2/%3")
            .arg(n % 12 + 1, 2, 10, QLatin1Char('0'))
            .arg(n % 28 + 1, 2, 10, QLatin1Char('0'))
            .arg(1940 + n % 80),
        QString::number(n % 90),
        QStringLiteral("Y"),
        n % 3 == 0 ? QStringLiteral("M")
                   : (n % 3 == 1 ? QStringLiteral("F") : QStringLiteral("MALE")),
        QStringLiteral("SMITH ROBERT %1").arg(n % 50),
        QString(),
        QStringLiteral("INS%1").arg(n),
        QStringLiteral("MEM%1-%2").arg(n, 6, 10, QLatin1Char('0')).arg(n % 7),
        QStringLiteral("P%1").arg(n % 40),
        QStringLiteral("WARD %1").arg(n % 9),
        QStringLiteral("%1-B").arg(n % 300),
        n % 2 ? QStringLiteral("O") : QStringLiteral("I"),
        QStringLiteral("EX%1-%2").arg(n).arg(n % 13),
        QStringLiteral("555%1").arg(n % 10000000, 7, 10, QLatin1Char('0')),
        QString::number(50 + n % 40),
        QStringLiteral("%1.%2").arg(100 + n % 150).arg(n % 10),
        n % 5 ? QString() : QStringLiteral("250"),
        QStringLiteral("0.%1").arg(7 + n % 9),
        n % 4 ? QString() : QString::number(n % 40),
        n % 2 ? QStringLiteral("N") : QStringLiteral("Y"),
        QString(),
        n % 6 ? QString() : QStringLiteral("Y"),
        QString(),
        QStringLiteral("FASTING SAMPLE %1, CALL BEFORE 10").arg(n),
    };
}

const std::vector<Patient>& patients()
{
    static const std::vector<Patient> list = [] {
        std::vector<Patient> p;
        for (int n = 0; n < 2000; ++n)
            p.push_back(makePatient(n));
        return p;
    }();
    return list;
}

// The built-in library with the rules kept in memory (IMPORT.INI holds the
// defaults after the first import).
struct Library
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    ValidationLibrary lib{prompts};
    Library()
    {
        lib.SetImportIni([](const QString&, const QString&) { return QString(); },
                         [](const QString&, const QString&, const QString&) {});
        lib.Load(dir.path() + QLatin1Char('/'), QString());
    }
    QString apply(int rule, const QString& value)
    {
        const PreparedRule& r = preparedRules()[static_cast<std::size_t>(rule)];
        return lib.ApplyRule(section, r.key, r.rule, r.kind, value);
    }
    const QString section = ImportSections::Hl7Rules;
};

void BM_ApplyRule(benchmark::State& state)
{
    Library l;
    const auto& list = patients();
    std::size_t i = 0;
    for (auto _ : state) {
        const Patient& p = list[(i / kRuleCount) % list.size()];
        const int rule = static_cast<int>(i % kRuleCount);
        benchmark::DoNotOptimize(l.apply(rule, p[static_cast<std::size_t>(rule)]));
        ++i;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ApplyRule);

// The 27 rules of one HL7 file.
void BM_Hl7FileRules(benchmark::State& state)
{
    Library l;
    const auto& list = patients();
    std::size_t n = 0;
    for (auto _ : state) {
        const Patient& p = list[n++ % list.size()];
        for (int rule = 0; rule < kRuleCount; ++rule)
            benchmark::DoNotOptimize(l.apply(rule, p[static_cast<std::size_t>(rule)]));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRuleCount);
}
BENCHMARK(BM_Hl7FileRules)->Unit(benchmark::kMicrosecond);

// The library functions the HL7 import calls around the rules.
void BM_NameAndDateFunctions(benchmark::State& state)
{
    Library l;
    std::size_t n = 0;
    for (auto _ : state) {
        const QString v = QString::number(19400101 + static_cast<int>(n++ % 5000) * 100);
        benchmark::DoNotOptimize(l.lib.EvaluateTemplate(QStringLiteral("SerialDate(\"%s\")"), v));
        benchmark::DoNotOptimize(l.lib.EvaluateTemplate(QStringLiteral("CheckName(\"%s\")"),
                                                        QStringLiteral("ANNABELLE JOSEPHINE")));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2);
}
BENCHMARK(BM_NameAndDateFunctions);

// Interpreter speed on a loop (no parsing in the measured part).
void BM_Loop(benchmark::State& state)
{
    script::ScriptEngine engine;
    engine.AddCode(QStringLiteral("Function work(n)\n Dim i, s\n For i = 1 To n\n  s = s + i Mod "
                                  "7\n Next\n work = s\nEnd Function\n"));
    std::vector<script::Variant> args{script::Variant::longValue(1000)};
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.Run(QStringLiteral("work"), args));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_Loop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
