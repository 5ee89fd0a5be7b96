// The parser as the import uses it: Load, the parse file, and the lookups.
#include "app/hl7/Thl7.h"

#include "TestFolder.h"
#include "platform/core/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

// NTE, OBR and OBX appear more than once, so their sections are numbered, while PID and PV1 appear
// once. OBX names sit in the second component of OBX.3 and their values in OBX.5.
const QString kMessage =
    QStringLiteral("MSH|^~\\&|LIS|CLINIC|||||ORM^O01|123|P|2.3\r"
                   "PID|1||556||DOE^JOHN^M||19800620|M|||||2175550123\r"
                   "PV1|1|O|CARDIO^204^B\r"
                   "NTE|1||FIRST NOTE\r"
                   "NTE|2||SECOND NOTE\r"
                   "OBR|1|A1||CBC^BLOOD COUNT^L|||20261212080000|||||||||77^SMITH^ANNA\r"
                   "OBX|1|NM|8302-2^PATIENT HEIGHT^LN||70|in\r"
                   "OBX|2|NM|X^patient weight^LN||180\r"
                   "OBX|3|ST|Y^BP^LN||120^80\r"
                   "OBR|2|A2||GLU^GLUCOSE^L|||20261212081500\r");

// folder is declared before parser, so it is built first and its path is ready when parser is
// constructed. Each test gets a new folder, and the parse file hl7.ini is written there.
class Thl7Test : public testing::Test
{
protected:
    TestFolder folder;
    THL7 parser{folder.path()};

    // false makes Load take the argument as message text; LoadsFiles passes true with a file path
    // instead.
    void load(const QString& text) { parser.Load(text, false); }
};

struct LookupCase
{
    const char* path;
    const char* value;
};

// Paths are NAME[-n].field[.component]. A missing segment, field or component gives an empty
// string, and so does a path with no field part.
TEST_F(Thl7Test, GetValueReadsPaths)
{
    load(kMessage);
    ASSERT_TRUE(parser.Loaded());
    const LookupCase cases[] = {
        {"MSH.3", "LIS"},
        {"MSH.9", "ORM^O01"},
        {"MSH.9.2", "O01"},
        {"PID.3", "556"},
        {"PID.5", "DOE^JOHN^M"}, // rebuilt from its components
        {"PID.5.2", "JOHN"},
        {"PID.5.9", ""},
        {"pid.5.1", "DOE"}, // sections and keys without regard to case
        {"PID.13", "2175550123"},
        {"PID.4", ""},
        {"PV1.3", "CARDIO^204^B"},
        {"PV1.3.2", "204"},
        {"NTE.3", "FIRST NOTE"}, // a bare repeated name reads the first one
        {"NTE-2.3", "SECOND NOTE"},
        {"NTE-3.3", ""},
        {"OBR.4.1", "CBC"},
        {"OBR-2.4.1", "GLU"},
        {"OBR.16.2", "SMITH"},
        {"OBX-3.5", "120^80"},
        {"PV1-5.3.1", "CARDIO"}, // a numbered name of a single segment reads that one
        {"PID", ""},             // no "."
        {"", ""},
        {".5", ""},
        {"ZZZ.1", ""},
        {"PID.", ""},
    };
    for (const LookupCase& c : cases)
        EXPECT_EQ(parser.GetValue(QString::fromUtf8(c.path)), QString::fromUtf8(c.value)) << c.path;
}

// DOE^^M^^ rebuilds as DOE^^M: empty components between values keep their carets, and trailing
// ones are dropped. In ZZZ the 80 carets put LATE in component 81, past the rebuilt range, so the
// whole field reads empty while a direct path to component 81 still finds it.
TEST_F(Thl7Test, RebuiltValueKeepsInnerEmptyComponents)
{
    load(QStringLiteral("MSH|^~\\&\rPID|1||||DOE^^M^^\rZZZ|") + QString(80, QLatin1Char('^')) +
         QStringLiteral("LATE"));
    EXPECT_EQ(parser.GetValue(QStringLiteral("PID.5")), QStringLiteral("DOE^^M"));
    // only components 1 to 50 take part
    EXPECT_EQ(parser.GetValue(QStringLiteral("ZZZ.1")), QString());
    EXPECT_EQ(parser.GetValue(QStringLiteral("ZZZ.1.81")), QStringLiteral("LATE"));
}

// Each comma-separated item is trimmed and unquoted before lookup. An item with no path adds
// nothing, so a trailing comma, "" and "," give no separator. A path whose value is empty still
// gets one: PID.3,PID.18 gives "556-".
TEST_F(Thl7Test, GetValuesJoinsACommaListOfPaths)
{
    load(kMessage);
    struct
    {
        const char* paths;
        const char* separator;
        const char* value;
    } const cases[] = {
        {"PID.5.2,PID.5.3", " ", "JOHN M"},
        {"PID.5.2,PID.5.7", " ", "JOHN "}, // separator also before an empty value
        {"PID.3,PID.18", "-", "556-"},
        {"PV1.3.2", "-", "204"},
        {" PID.5.1 , \"PID.5.2\",", "/", "DOE/JOHN"},
        {"PID.5.1 PID.5.2", "+", "DOE+JOHN"}, // a blank ends an unquoted item
        {"", " ", ""},
        {",", "-", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parser.GetValues(QString::fromUtf8(c.paths), QString::fromUtf8(c.separator)),
                  QString::fromUtf8(c.value))
            << c.paths;
}

// Every occurrence gives one quoted item followed by a comma, the last one included. An occurrence
// without the field gives "". An absent segment, or a path with no field part, still gives one ""
// item.
TEST_F(Thl7Test, GetValueListGivesOneQuotedValuePerOccurrence)
{
    struct
    {
        const char* message;
        const char* path;
        const char* list;
    } const cases[] = {
        {"MSH|^~\\&\rOBR|1|||CBC^X\rOBR|2|||GLU^Y", "OBR.4.1", "\"CBC\",\"GLU\","},
        {"MSH|^~\\&\rOBR|1|||CBC^X\rOBR|2|||GLU^Y", "obr.4.1", "\"CBC\",\"GLU\","},
        {"MSH|^~\\&\rOBR|1|||CBC^X\rOBR|2", "OBR.4.1", "\"CBC\",\"\","},
        {"MSH|^~\\&\rOBR|1|||CBC^X", "OBR.4.1", "\"CBC\","},
        {"MSH|^~\\&\rPID|1", "OBR.4.1", "\"\","},
        {"MSH|^~\\&\rOBR|1|||CBC^X", "OBR", "\"\","},
        // inner double quotes are doubled, so the list reads back item by item
        {"MSH|^~\\&\rOBR|1|||A\"B\rOBR|2|||C", "OBR.4", "\"A\"\"B\",\"C\","},
    };
    for (const auto& c : cases) {
        load(QString::fromUtf8(c.message));
        EXPECT_EQ(parser.GetValueList(QString::fromUtf8(c.path)), QString::fromUtf8(c.list))
            << c.message;
    }
}

// 120 OBR segments are loaded, but the list stops at the hundredth: 100 items mean 100 commas, and
// the last item is C100.
TEST_F(Thl7Test, GetValueListReachesOneHundredOccurrences)
{
    QString message = QStringLiteral("MSH|^~\\&\r");
    for (int i = 1; i <= 120; ++i)
        message += QStringLiteral("OBR|%1||C%1\r").arg(i);
    load(message);
    const QString list = parser.GetValueList(QStringLiteral("OBR.3"));
    EXPECT_TRUE(list.startsWith(QLatin1String("\"C1\",\"C2\",")));
    EXPECT_TRUE(list.endsWith(QLatin1String("\"C99\",\"C100\",")));
    EXPECT_EQ(list.count(QLatin1Char(',')), 100);
}

// The word is looked for inside the second component of each OBX.3, and that segment's OBX.5 is
// returned, so HEIGHT matches PATIENT HEIGHT. The case of the query does not matter, and an empty
// query finds nothing rather than matching the first OBX.
TEST_F(Thl7Test, GetObservationSearchesTheNamePartOfObx)
{
    load(kMessage);
    EXPECT_EQ(parser.GetObservation(QStringLiteral("HEIGHT")), QStringLiteral("70"));
    EXPECT_EQ(parser.GetObservation(QStringLiteral("height")), QStringLiteral("70"));
    EXPECT_EQ(parser.GetObservation(QStringLiteral("BP")), QStringLiteral("120^80"));
    // the name part is searched as written: lower case is not found
    EXPECT_EQ(parser.GetObservation(QStringLiteral("WEIGHT")), QString());
    EXPECT_EQ(parser.GetObservation(QStringLiteral("CREAT")), QString());
    EXPECT_EQ(parser.GetObservation(QString()), QString());

    // A single OBX, which gets no -1 suffix, is searched as well.
    load(QStringLiteral("MSH|^~\\&\rOBX|1|NM|8302-2^PATIENT HEIGHT^LN||70"));
    EXPECT_EQ(parser.GetObservation(QStringLiteral("HEIGHT")), QStringLiteral("70"));
    EXPECT_EQ(parser.GetObservation(QStringLiteral("WEIGHT")), QString());

    load(QStringLiteral("MSH|^~\\&\rPID|1"));
    EXPECT_EQ(parser.GetObservation(QStringLiteral("HEIGHT")), QString());

    // found up to the hundredth occurrence, not beyond
    QString many = QStringLiteral("MSH|^~\\&\r");
    // Of 101 OBX segments, only number 100 is named CREAT and only number 101 is named WEIGHT, so
    // the two lookups show exactly where the search stops.
    for (int i = 1; i <= 101; ++i)
        many += QStringLiteral("OBX|%1|NM|X^%2^L||%1\r")
                    .arg(i)
                    .arg(i == 100   ? QStringLiteral("CREAT")
                         : i == 101 ? QStringLiteral("WEIGHT")
                                    : QStringLiteral("OTHER"));
    load(many);
    EXPECT_EQ(parser.GetObservation(QStringLiteral("CREAT")), QStringLiteral("100"));
    EXPECT_EQ(parser.GetObservation(QStringLiteral("WEIGHT")), QString());
}

TEST_F(Thl7Test, HL7IsFoundAnywhereInTheText)
{
    // Lines before MSH do not stop the load. The header line becomes its own section, named by its
    // upper-cased text, with the raw line as field 0.
    load(QStringLiteral("some header line\rMSH|^~\\&|LIS\rPID|1||556"));
    EXPECT_TRUE(parser.Loaded());
    EXPECT_EQ(parser.GetValue(QStringLiteral("PID.3")), QStringLiteral("556"));
    EXPECT_EQ(parser.GetValue(QStringLiteral("SOME HEADER LINE.0")),
              QStringLiteral("some header line"));

    // The MSH marker is matched in upper case only: a lower-case msh gives no HL7 message.
    load(QStringLiteral("msh|^~\\&|LIS"));
    EXPECT_FALSE(parser.Loaded());
}

TEST_F(Thl7Test, ParseFileHoldsTheParseTextWithCrLf)
{
    // A leftover pMess and an old hl7.ini are both there before the load. pMess must be gone
    // afterwards, and hl7.ini must hold only the new text.
    folder.write(QStringLiteral("pMess"), "leftover");
    folder.write(QStringLiteral("hl7.ini"), "[OLD]\r\nOLD.1=X\r\n");
    load(QStringLiteral("MSH|^~\\&|LIS\nPID|1||556\n"));
    const QByteArray written = folder.read(QStringLiteral("hl7.ini"));
    EXPECT_EQ(written,
              QByteArray("[MSH]\r\nMSH.1=MSH\r\nMSH.2=^~\\&\r\nMSH.3=LIS\r\nCOUNT=3\r\n\r\n"
                         "[PID]\r\nPID.0=PID\r\nPID.1=1\r\nPID.3=556\r\nCOUNT=3\r\n\r\n"
                         "[Message]\r\nSegmentList=MSH,PID,\r\nSegmentMult=\r\n"));
    EXPECT_EQ(parser.parseText().toUtf8(), written);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("pMess"))));
    EXPECT_EQ(parser.lines().first(), QStringLiteral("[MSH]"));
    // 15 is the parse text split at CR LF: 6 lines for MSH (header, three entries, COUNT, blank),
    // 6 for PID and 3 for [Message], with no empty line after the final CR LF.
    EXPECT_EQ(parser.lines().size(), 15);
}

TEST_F(Thl7Test, OtherTextKeepsTheLastParseFile)
{
    // Text that is not HL7 leaves Loaded false, is split into lines() at CR LF, and leaves hl7.ini
    // as the earlier load wrote it.
    load(kMessage);
    const QByteArray parseFile = folder.read(QStringLiteral("hl7.ini"));
    load(QStringLiteral("DOE,JOHN,06/20/1980\r\nsecond line"));
    EXPECT_FALSE(parser.Loaded());
    EXPECT_EQ(parser.lines(),
              QStringList({QStringLiteral("DOE,JOHN,06/20/1980"), QStringLiteral("second line")}));
    EXPECT_EQ(folder.read(QStringLiteral("hl7.ini")), parseFile);
    // lookups still answer from the parse file
    EXPECT_EQ(parser.GetValue(QStringLiteral("PID.5.1")), QStringLiteral("DOE"));
}

TEST_F(Thl7Test, LinesCanBeReusedAfterLoad)
{
    // lines() gives a modifiable list; emptying and refilling it after the load does not change
    // what GetValue answers.
    load(kMessage);
    parser.lines().clear();
    for (int i = 0; i < 51; ++i)
        parser.lines().append(QStringLiteral("-"));
    EXPECT_EQ(parser.lines().size(), 51);
    EXPECT_EQ(parser.GetValue(QStringLiteral("PID.5.2")), QStringLiteral("JOHN"));
}

TEST_F(Thl7Test, AnotherParserReadsTheParseFileLeftBehind)
{
    // later is never loaded, so its answers can only come from the hl7.ini in the shared folder,
    // and they must match the loaded parser path for path.
    load(kMessage);
    THL7 later(folder.path());
    for (const char* path : {"PID.5", "OBR-2.4.1", "NTE.3", "OBR.16.3"})
        EXPECT_EQ(later.GetValue(QString::fromUtf8(path)),
                  parser.GetValue(QString::fromUtf8(path)));
    EXPECT_EQ(later.GetValueList(QStringLiteral("OBR.4.1")), QStringLiteral("\"CBC\",\"GLU\","));
    EXPECT_EQ(later.GetObservation(QStringLiteral("HEIGHT")), QStringLiteral("70"));
    EXPECT_FALSE(later.Loaded());

    // A folder with no parse file answers with empty strings.
    THL7 fresh(folder.path() + QStringLiteral("empty"));
    EXPECT_EQ(fresh.GetValue(QStringLiteral("PID.5")), QString());
}

TEST_F(Thl7Test, LoadsFiles)
{
    // true makes Load read the argument as a file path.
    parser.Load(testDataPath(QStringLiteral("hl7/orm_o01.hl7")), true);
    ASSERT_TRUE(parser.Loaded());
    EXPECT_EQ(parser.GetValues(QStringLiteral("PID.5.2,PID.5.3"), QStringLiteral(" ")),
              QStringLiteral("JOHN M"));
    EXPECT_EQ(parser.GetValue(QStringLiteral("IN1.36")), QStringLiteral("MEM55501"));
    EXPECT_EQ(parser.GetValueList(QStringLiteral("OBR.7")),
              QStringLiteral("\"20261212080000\",\"20261212081500\","));
    EXPECT_EQ(parser.GetObservation(QStringLiteral("DIABETIC")), QStringLiteral("Y"));

    // A missing file leaves Loaded false and lines() empty.
    parser.Load(folder.file(QStringLiteral("missing.hl7")), true);
    EXPECT_FALSE(parser.Loaded());
    EXPECT_TRUE(parser.lines().isEmpty());

    parser.Load(folder.path(), true); // a folder reads as no file
    EXPECT_FALSE(parser.Loaded());
}

TEST_F(Thl7Test, Latin1FileKeepsItsBytes)
{
    // 0xDC and 0xC9 followed by ASCII are not valid UTF-8, so the file is read as Latin-1: PID.5.2
    // reads as JOSÉ, and the parse file keeps the same single byte for Ü.
    const QByteArray message("MSH|^~\\&\rPID|1||||M\xdcLLER^JOS\xc9\r");
    folder.write(QStringLiteral("latin1.hl7"), message);
    parser.Load(folder.file(QStringLiteral("latin1.hl7")), true);
    EXPECT_EQ(parser.GetValue(QStringLiteral("PID.5.2")), QString::fromUtf8("JOS\u00c9"));
    EXPECT_TRUE(folder.read(QStringLiteral("hl7.ini")).contains("PID.5.1=M\xdcLLER\r\n"));

    // A valid UTF-8 file is read as UTF-8 and written back that way: Ü appears in hl7.ini as the
    // two bytes C3 9C.
    folder.write(QStringLiteral("utf8.hl7"),
                 QString::fromUtf8("MSH|^~\\&\rPID|1||||M\u00dcLLER").toUtf8());
    parser.Load(folder.file(QStringLiteral("utf8.hl7")), true);
    EXPECT_EQ(parser.GetValue(QStringLiteral("PID.5")), QString::fromUtf8("M\u00dcLLER"));
    EXPECT_TRUE(folder.read(QStringLiteral("hl7.ini")).contains("PID.5=M\xc3\x9cLLER\r\n"));
}

TEST_F(Thl7Test, ParseFileThatCannotBeWrittenIsAnError)
{
    load(kMessage);
    // A non-empty folder now stands where hl7.ini must be written, so the second load cannot write
    // the parse file.
    QFile::remove(folder.file(QStringLiteral("hl7.ini")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("hl7.ini/blocked")));
    try {
        load(kMessage);
        FAIL() << "no error";
    } catch (const KestrovaError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("hl7.ini"))) << e.text().toStdString();
    }
    EXPECT_FALSE(parser.Loaded());
    // no values of the message before are left to be read
    EXPECT_EQ(parser.GetValue(QStringLiteral("PID.5.2")), QString());
}

// The parse file holds the last message after every load, whatever
// happened to it in between: a long message followed by a short one leaves
// none of the long one's bytes, and a file removed, replaced or turned into
// a link between loads is made anew.
TEST_F(Thl7Test, ParseFileHoldsTheLastMessageAfterEveryLoad)
{
    // Each case runs the long load, the change between, the short load, and then kMessage again.
    // Every case therefore starts from a parse file of the long message, and the last check proves
    // a rewrite after the short one too.
    const QString shortMessage = QStringLiteral("MSH|^~\\&|LIS\rPID|1||557\r");
    const struct
    {
        const char* between;
        std::function<void(TestFolder&)> act;
    } cases[] = {
        {"nothing", [](TestFolder&) {}},
        {"removed", [](TestFolder& f) { QFile::remove(f.file(QStringLiteral("hl7.ini"))); }},
        {"replaced",
         [](TestFolder& f) {
             // ASSERT_TRUE inside these void lambdas returns only from the lambda on failure, so
             // the loop goes on to the next load.
             f.write(QStringLiteral("new.ini"), "[OLD]\r\nOLD.1=X\r\n");
             ASSERT_TRUE(QFile::remove(f.file(QStringLiteral("hl7.ini"))));
             ASSERT_TRUE(QFile::rename(f.file(QStringLiteral("new.ini")),
                                       f.file(QStringLiteral("hl7.ini"))));
         }},
        {"linked",
         [](TestFolder& f) {
             f.write(QStringLiteral("other.txt"), "keep me");
             ASSERT_TRUE(QFile::remove(f.file(QStringLiteral("hl7.ini"))));
             ASSERT_TRUE(QFile::link(f.file(QStringLiteral("other.txt")),
                                     f.file(QStringLiteral("hl7.ini"))));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.between);
        load(kMessage);
        c.act(folder);
        load(shortMessage);
        const QByteArray shortText = folder.read(QStringLiteral("hl7.ini"));
        EXPECT_EQ(shortText, parser.parseText().toUtf8());
        EXPECT_TRUE(shortText.endsWith("SegmentList=MSH,PID,\r\nSegmentMult=\r\n"));
        // hl7.ini must be a plain file again after the load, even in the linked case.
        EXPECT_FALSE(QFileInfo(folder.file(QStringLiteral("hl7.ini"))).isSymLink());
        // A fresh reader of the folder must see the short message's 557, not the 556 of the long
        // one.
        THL7 later(folder.path());
        EXPECT_EQ(later.GetValue(QStringLiteral("PID.3")), QStringLiteral("557"));

        load(kMessage);
        EXPECT_EQ(folder.read(QStringLiteral("hl7.ini")), parser.parseText().toUtf8());
        // other.txt exists from the linked case on; the check shows that later loads never altered
        // its content.
        if (QFile::exists(folder.file(QStringLiteral("other.txt")))) {
            EXPECT_EQ(folder.read(QStringLiteral("other.txt")), QByteArray("keep me"));
        }
    }
}

TEST_F(Thl7Test, ParseFileLinkIsReplacedNotFollowed)
{
    folder.write(QStringLiteral("other.txt"), "keep me");
    // hl7.ini starts as a link to other.txt. The load must replace the link with its own file and
    // leave the target's bytes untouched.
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("other.txt")),
                            folder.file(QStringLiteral("hl7.ini"))));
    load(kMessage);
    EXPECT_EQ(folder.read(QStringLiteral("other.txt")), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(folder.file(QStringLiteral("hl7.ini"))).isSymLink());
    EXPECT_TRUE(folder.read(QStringLiteral("hl7.ini")).startsWith("[MSH]\r\n"));
}

TEST_F(Thl7Test, OddSegmentNamesAnswerAsTheParseFileReads)
{
    // names that a reader of the parse file sees differently from how they
    // were written: "[" in front, "=" inside
    load(QStringLiteral("MSH|^~\\&\r[X]|1|2\rA=B|3^4\rPID|1||556\r[Y|5"));
    ASSERT_TRUE(parser.Loaded());
    THL7 reader(folder.path());
    // For these paths only agreement between the loaded parser and a fresh reader of hl7.ini is
    // checked, whatever the values. PID.3 then shows that the odd lines leave later segments
    // readable.
    for (const char* path : {"PID.3", "[X].1", "X].0.1", "A=B.1.1", "A.1", "[Y.1", "MSH.2"})
        EXPECT_EQ(parser.GetValue(QString::fromUtf8(path)),
                  reader.GetValue(QString::fromUtf8(path)))
            << path;
    EXPECT_EQ(parser.GetValue(QStringLiteral("PID.3")), QStringLiteral("556"));
}

TEST_F(Thl7Test, BadInputGivesEmptyLookups)
{
    // 131 is odd, so (i * 131) % 256 covers every code from 0 to 255 in each run of 256, giving
    // 2000 arbitrary characters around MSH|.
    QString binary;
    for (int i = 0; i < 2000; ++i)
        binary.append(QChar(char16_t((i * 131) % 256)));
    // The last two inputs hold lines shaped like parse-file headers and keys, such as [Message],
    // [PID] and SegmentMult, plus a segment named MESSAGE. None of them may yield an OBR value.
    const QString inputs[] = {
        binary + QStringLiteral("MSH|") + binary,
        QStringLiteral("MSH|\0\0\0|\0PID\0|x"),
        QStringLiteral(
            "MSH|\rno separator here\ranother\r[Message]|x=y\r]]|[[\r=|=\r\rSegmentMult|A"),
        QStringLiteral("MSH|\r[PID]|1\rPID]|2\r[X|3\rMESSAGE|SegmentMult=PID"),
    };
    for (const QString& input : inputs) {
        load(input);
        EXPECT_TRUE(parser.Loaded());
        // The results of these odd paths are discarded: the calls only have to return.
        for (const char* path : {"PID.1", "PID.5.2", "X.1", "OBR-2.4.1", "..", "-.-", "-1.1"})
            (void)parser.GetValue(QString::fromUtf8(path));
        EXPECT_EQ(parser.GetValue(QStringLiteral("OBR.4.1")), QString());
        // No input holds OBR, so the list is the single empty item that an absent segment gives.
        EXPECT_EQ(parser.GetValueList(QStringLiteral("OBR.4.1")), QStringLiteral("\"\","));
        EXPECT_EQ(parser.GetObservation(QStringLiteral("HEIGHT")), QString());
    }
}

} // namespace
