// A table of HL7 and comma-separated order files, all dropped into the
// import folder and taken by one folder run on a real database: for each
// file its lines of the import log, the patient row and procedure lines it
// left (or none), its message, and its archive copy.
#include "ImportFixture.h"
#include "app/IniFile.h"

#include <QDate>
#include <QVariantMap>

namespace {

// One row of the table: the file to drop, what the run must log for it, and what it must leave in
// the database and the archive.
struct OrderCase
{
    QString file;
    // Written to the inbox as they stand; a few cases also compare the archive copy with these
    // bytes.
    QByteArray bytes;
    // Compared as a whole list in order, so an extra, missing or reordered log line fails the
    // case.
    QStringList log;   // the file's lines after "Reading File :"
    // Finds the stored row through COALESCE(PLAST, ''), so an empty value matches a patient stored
    // without a last name.
    QString last;      // PLAST of its patient
    // Only the keys listed are checked, each compared as text; keys left out may hold anything.
    QVariantMap row;   // PATFILE values when a patient is stored (invalid: NULL)
    // Empty means the file must leave no patient; the test then skips every row check for it.
    QStringList codes; // its procedure lines
    // A null string expects either no MESSAGES row for the patient or an empty MESS.
    QString message;   // its MESSAGES row
};

// The PARAMS text of a patient whose order set no parameter: "P1=\r\nP2=\r\n" and so on up to
// "P9=\r\n".
QString emptyParams()
{
    QString p;
    for (int k = 1; k <= 9; ++k)
        p += QStringLiteral("P%1=\r\n").arg(k);
    return p;
}

// A comma order line from its two name fields and a tail; the default tail holds 22 fields, so
// commaLine("TWO,LINES") gives the 24 fields an order needs.
QByteArray
commaLine(const QString& names,
          const QString& tail = QStringLiteral("06/20/1980,44,Y,M,SMITH,N,ER,12,O,A12,555,,,,,,,,,,"
                                               "NONE,CBC"))
{
    // Joined with one comma and encoded as UTF-8, so the names must carry the comma between first
    // and last name themselves.
    return (names + QLatin1Char(',') + tail).toUtf8();
}

// Builds every case in the order the files are dropped; all files get the fixture's default age of
// 60 seconds, so the run takes each one.
QList<OrderCase> orderCases()
{
    QList<OrderCase> cases;
    // The form the expected XLIST entries give the collection time 202401150830 that Hl7Order
    // writes into OBR-7.
    const QString stamp = QStringLiteral("01/15/2024 08:30:00 am");

    // A full order: two known codes plus OBX results and a note, expected to reach PARAMS and
    // NOTES.
    Hl7Order good;
    good.name = QStringLiteral("HOLT^JOHN^M");
    good.codes = {QStringLiteral("CBC"), QStringLiteral("GLU")};
    good.more = {QStringLiteral("OBX|1|NM|H^HEIGHT||70"), QStringLiteral("OBX|2|ST|D^DIABETIC||Y"),
                 QStringLiteral("NTE|1||FASTING")};
    // AGE is 43: born 1980-06-20 and received 2024-01-15, before that year's birthday. PID-3 "556"
    // is expected as EXLABID "556-", and PV1 "ER^12" as location "ER^12" with room "12".
    cases << OrderCase{
        QStringLiteral("good.hl7"),
        good.bytes(),
        {QStringLiteral("Patient imported : JOHN M HOLT")},
        QStringLiteral("HOLT"),
        {{QStringLiteral("PNAME"), QStringLiteral("JOHN M")},
         {QStringLiteral("BDATE"), QDate(1980, 6, 20)},
         {QStringLiteral("AGE"), 43},
         {QStringLiteral("AGEU"), QStringLiteral("Y")},
         {QStringLiteral("SEX"), QStringLiteral("M")},
         {QStringLiteral("PHYSICIAN"), QStringLiteral("SMITH JOHN")},
         {QStringLiteral("MEDINSURANCE"), QStringLiteral("N")},
         {QStringLiteral("ACCOUNT"), 4711},
         {QStringLiteral("WDATE"), QDate(2024, 1, 15)},
         {QStringLiteral("LOCATION"), QStringLiteral("ER^12")},
         {QStringLiteral("ROOM"), QStringLiteral("12")},
         {QStringLiteral("EXLABID"), QStringLiteral("556-")},
         {QStringLiteral("SS"), QStringLiteral("555-1234")},
         {QStringLiteral("INSID"), QStringLiteral("MCR")},
         {QStringLiteral("PAYERID"), QStringLiteral("PAYER9")},
         {QStringLiteral("MEMBERID"), QStringLiteral("M-77")},
         {QStringLiteral("NOTES"), QStringLiteral("FASTING")},
         {QStringLiteral("PARAMS"),
          QStringLiteral("P1=70\r\nP2=\r\nP3=\r\nP4=\r\nP5=\r\nP6=YES\r\nP7=\r\nP8=NO\r\nP9=\r\n")},
         {QStringLiteral("XLIST"), QStringLiteral("CBC=%1\rGLU=%1\r").arg(stamp)},
         {QStringLiteral("HL7ZE"), QVariant()}},
        {QStringLiteral("CBC"), QStringLiteral("GLU")},
        {}};

    // Segments ended by a line feed alone must still be split into segments and imported.
    Hl7Order lf;
    lf.name = QStringLiteral("ROE^ANN");
    lf.sex = QStringLiteral("F");
    lf.codes = {QStringLiteral("GLU")};
    lf.lineEnd = QStringLiteral("\n");
    // With no middle name PNAME keeps a trailing blank, and the log line shows two blanks between
    // first and last name.
    cases << OrderCase{QStringLiteral("lf-only.hl7"),
                       lf.bytes(),
                       {QStringLiteral("Patient imported : ANN  ROE")},
                       QStringLiteral("ROE"),
                       {{QStringLiteral("PNAME"), QStringLiteral("ANN ")},
                        {QStringLiteral("SEX"), QStringLiteral("F")},
                        {QStringLiteral("XLIST"), QStringLiteral("GLU=%1\r").arg(stamp)}},
                       {QStringLiteral("GLU")},
                       {}};

    // Bytes encoded as Latin-1 rather than UTF-8; the accented letters must arrive in PNAME and
    // PLAST unchanged.
    Hl7Order latin1;
    latin1.name = QStringLiteral("MÜLLER^JÖRG");
    latin1.latin1 = true;
    cases << OrderCase{QStringLiteral("latin1.hl7"),
                       latin1.bytes(),
                       {QStringLiteral("Patient imported : JÖRG  MÜLLER")},
                       QStringLiteral("MÜLLER"),
                       {{QStringLiteral("PNAME"), QStringLiteral("JÖRG ")}},
                       {QStringLiteral("CBC")},
                       {}};

    // Double quotes inside HL7 name components are kept as they are in both name fields.
    Hl7Order quote;
    quote.name = QStringLiteral("O\"BRIEN^PA\"T");
    cases << OrderCase{QStringLiteral("quote.hl7"),
                       quote.bytes(),
                       {QStringLiteral("Patient imported : PA\"T  O\"BRIEN")},
                       QStringLiteral("O\"BRIEN"),
                       {{QStringLiteral("PNAME"), QStringLiteral("PA\"T ")}},
                       {QStringLiteral("CBC")},
                       {}};

    // An unreadable birth date is logged, but the patient is still stored with no BDATE and an AGE
    // of 0.
    Hl7Order badDate;
    badDate.name = QStringLiteral("BAD^DATE");
    badDate.birthDate = QStringLiteral("XYZ");
    cases << OrderCase{
        QStringLiteral("bad-date.hl7"),
        badDate.bytes(),
        {QStringLiteral("BDate incorrect "), QStringLiteral("Patient imported : DATE  BAD")},
        QStringLiteral("BAD"),
        {{QStringLiteral("BDATE"), QVariant()},
         {QStringLiteral("AGE"), 0},
         {QStringLiteral("AGEU"), QStringLiteral("Y")}},
        {QStringLiteral("CBC")},
        {}};

    // A sex value of "MALE" rejects the whole order, so the file leaves no patient.
    Hl7Order male;
    male.name = QStringLiteral("MAN^MALE");
    male.sex = QStringLiteral("MALE");
    cases << OrderCase{QStringLiteral("male.hl7"),
                       male.bytes(),
                       {QStringLiteral("EMPTY Sex FieldMALE")},
                       QStringLiteral("MAN"),
                       {},
                       {},
                       {}};

    // The only code is not in the catalogue, so no procedure line remains and the patient is
    // refused.
    Hl7Order unknown;
    unknown.name = QStringLiteral("NOPE^NOEL");
    unknown.codes = {QStringLiteral("XYZ")};
    cases << OrderCase{
        QStringLiteral("unknown.hl7"),
        unknown.bytes(),
        {QStringLiteral("Procedure NOT FOUND:XYZ"),
         QStringLiteral("ERROR NO Procedures attached to record. Patient Will not ne imported.")},
        QStringLiteral("NOPE"),
        {},
        {},
        {}};

    // NOPE is unknown and HB is in the catalogue but has only two characters, so only CBC becomes
    // a procedure line. XLIST still gets one entry per OBR, with an empty code for NOPE.
    Hl7Order partly;
    partly.name = QStringLiteral("PART^PAULA");
    partly.codes = {QStringLiteral("CBC"), QStringLiteral("NOPE"), QStringLiteral("HB")};
    cases << OrderCase{
        QStringLiteral("partly.hl7"),
        partly.bytes(),
        {QStringLiteral("Procedure NOT FOUND:NOPE"),
         QStringLiteral("Procedure code of fewer than 3 characters, not added:HB"),
         QStringLiteral("Patient imported : PAULA  PART")},
        QStringLiteral("PART"),
        {{QStringLiteral("XLIST"), QStringLiteral("CBC=%1\r=%1\rHB=%1\r").arg(stamp)}},
        {QStringLiteral("CBC")},
        {}};

    // 29 OBR segments, one over the limit of 28, reject the whole order.
    Hl7Order many;
    many.name = QStringLiteral("MANY^MAX");
    many.codes = QStringList(29, QStringLiteral("CBC"));
    cases << OrderCase{QStringLiteral("29-codes.hl7"),
                       many.bytes(),
                       {QStringLiteral("ERROR More than 28 procedures in one order (29). Patient "
                                       "will not be imported")},
                       QStringLiteral("MANY"),
                       {},
                       {},
                       {}};

    // The sex "MF" is cut to its first character and logged, and the middle name ROSE is reduced
    // to the initial R.
    Hl7Order longName;
    longName.name = QStringLiteral("WORTHINGTON-SMYTHE-JONESX^ALEXANDRIANNA^ROSE");
    longName.sex = QStringLiteral("MF");
    cases << OrderCase{
        QStringLiteral("long-name.hl7"),
        longName.bytes(),
        {QStringLiteral("Value too long for SEX, cut to a length of 1: MF"),
         QStringLiteral("Patient imported : ALEXANDRIANNA R WORTHINGTON-SMYTHE-JONESX")},
        QStringLiteral("WORTHINGTON-SMYTHE-JONESX"),
        // the first name is stored as the rule gives it: the order export
        // cuts "last, first" to its 40 characters itself
        {{QStringLiteral("PNAME"), QStringLiteral("ALEXANDRIANNA R")},
         {QStringLiteral("SEX"), QStringLiteral("M")}},
        {QStringLiteral("CBC")},
        {}};

    // A comma order with a 25th field: the text after "XTRAF|" becomes the MESSAGES row. No line
    // end follows the line, and a comma order leaves INSID and XLIST NULL.
    cases << OrderCase{QStringLiteral("example.txt"),
                       "JOHN,DOE,06/20/1980,44,Y,M,SMITH,N,ER,12,O,A12,555,,,,,,,,,,NONE,CBC,"
                       "XTRAF|URGENT",
                       {QStringLiteral("Patient imported : JOHN DOE")},
                       QStringLiteral("DOE"),
                       {{QStringLiteral("PNAME"), QStringLiteral("JOHN")},
                        {QStringLiteral("BDATE"), QDate(1980, 6, 20)},
                        {QStringLiteral("AGE"), 44},
                        {QStringLiteral("AGEU"), QStringLiteral("Y")},
                        {QStringLiteral("SEX"), QStringLiteral("M")},
                        {QStringLiteral("PHYSICIAN"), QStringLiteral("SMITH")},
                        {QStringLiteral("MEDINSURANCE"), QStringLiteral("N")},
                        {QStringLiteral("ACCOUNT"), 4711},
                        {QStringLiteral("WDATE"), QDate(2024, 1, 15)},
                        {QStringLiteral("LOCATION"), QStringLiteral("ER")},
                        {QStringLiteral("ROOM"), QStringLiteral("12")},
                        {QStringLiteral("EXLABID"), QStringLiteral("A12")},
                        {QStringLiteral("SS"), QStringLiteral("555")},
                        {QStringLiteral("NOTES"), QStringLiteral("NONE")},
                        {QStringLiteral("PARAMS"), emptyParams()},
                        {QStringLiteral("INSID"), QVariant()},
                        {QStringLiteral("XLIST"), QVariant()}},
                       {QStringLiteral("CBC")},
                       QStringLiteral("URGENT")};

    // A lower-case trailer marker is accepted, and the message keeps the comma inside it. The line
    // ends with a line feed alone.
    cases << OrderCase{
        QStringLiteral("lower-trailer.csv"),
        commaLine(QStringLiteral("JANE,DOEY"),
                  QStringLiteral("06/20/1980,44,Y,F,SMITH,N,ER,12,O,A12,555,,,,,,,,,,NONE,"
                                 "GLU,xtraf|urgent, call back")) +
            "\n",
        {QStringLiteral("Patient imported : JANE DOEY")},
        QStringLiteral("DOEY"),
        {},
        {QStringLiteral("GLU")},
        QStringLiteral("urgent, call back")};

    // One field short of the 24 a comma order needs, so the file is refused as a whole.
    cases << OrderCase{QStringLiteral("23-fields.csv"),
                       "JOHN,SHORTLINE,06/20/1980,44,Y,M,SMITH,N,ER,12,O,A12,555,,,,,,,,,,NONE",
                       {QStringLiteral("Invalid File Format")},
                       QStringLiteral("SHORTLINE"),
                       {},
                       {},
                       {}};

    // Double-quoted fields keep their inner blank and lose their quotes.
    cases << OrderCase{QStringLiteral("quoted.csv"),
                       commaLine(QStringLiteral("\"MARY ANN\",QUOTED"),
                                 QStringLiteral("06/20/1980,44,Y,F,\"DR SMITH\",N,ER,12,O,A12,555,"
                                                ",,,,,,,,,NONE,GLU")),
                       {QStringLiteral("Patient imported : MARY ANN QUOTED")},
                       QStringLiteral("QUOTED"),
                       {{QStringLiteral("PNAME"), QStringLiteral("MARY ANN")},
                        {QStringLiteral("PHYSICIAN"), QStringLiteral("DR SMITH")}},
                       {QStringLiteral("GLU")},
                       {}};

    // an unquoted blank splits a field: every later position moves by one
    cases << OrderCase{
        QStringLiteral("unquoted.csv"),
        commaLine(QStringLiteral("JOE,BLOW"),
                  QStringLiteral("06/20/1980,44,Y,M,DR SMITH,N,ER,12,O,A12,555,,,,,"
                                 ",,,,,NONE,CBC")),
        {QStringLiteral("Procedure NOT FOUND:NONE"), QStringLiteral("Patient imported : JOE BLOW")},
        QStringLiteral("BLOW"),
        {{QStringLiteral("PHYSICIAN"), QStringLiteral("DR")},
         {QStringLiteral("LOCATION"), QStringLiteral("N")},
         {QStringLiteral("ROOM"), QStringLiteral("ER")},
         {QStringLiteral("SS"), QStringLiteral("A12")}},
        {QStringLiteral("CBC")},
        {}};

    // An empty birth date together with an age of 0 refuses the patient, while a bad birth date
    // alone in bad-date.hl7 does not.
    cases << OrderCase{
        QStringLiteral("age-0.csv"),
        commaLine(QStringLiteral("ZERO,AGELESS"),
                  QStringLiteral(",0,Y,M,SMITH,N,ER,12,O,A12,555,,,,,,,,,,NONE,CBC")),
        {QStringLiteral("BDate incorrect "), QStringLiteral("AGE incorrect 0"),
         QStringLiteral("ERROR Patient data error. Patient will not be imported")},
        QStringLiteral("AGELESS"),
        {},
        {},
        {}};

    // Prose: the one further line is counted and the first line fails the field count. With no
    // last name expected, no patient check is made.
    cases << OrderCase{
        QStringLiteral("letter.txt"),
        "Dear colleague,\r\nplease find the results attached.\r\n",
        {QStringLiteral("Further lines ignored (only the first line is an order): 1"),
         QStringLiteral("Invalid File Format")},
        QString(),
        {},
        {},
        {}};

    // Three lines follow the order, but the empty one is not counted, which gives 2. The order on
    // the first line is still imported.
    cases << OrderCase{
        QStringLiteral("two-lines.csv"),
        commaLine(QStringLiteral("TWO,LINES")) + "\r\nsecond,line\r\n\r\nthird\r\n",
        {QStringLiteral("Further lines ignored (only the first line is an order): 2"),
         QStringLiteral("Patient imported : TWO LINES")},
        QStringLiteral("LINES"),
        {},
        {QStringLiteral("CBC")},
        {}};

    // A lone double quote inside a field is dropped, so JO"HN is stored as JOHN.
    cases << OrderCase{QStringLiteral("quote-inside.csv"),
                       commaLine(QStringLiteral("JO\"HN,INSIDE")),
                       {QStringLiteral("Patient imported : JOHN INSIDE")},
                       QStringLiteral("INSIDE"),
                       {{QStringLiteral("PNAME"), QStringLiteral("JOHN")}},
                       {QStringLiteral("CBC")},
                       {}};

    // A comma order in Latin-1 bytes; the accented names must be stored unchanged.
    cases << OrderCase{QStringLiteral("latin1.csv"),
                       QStringLiteral("RENÉE,LEFÈVRE,06/20/1980,44,Y,F,SMITH,N,ER,12,O,A12,555,,,,,"
                                      ",,,,,NONE,GLU")
                           .toLatin1(),
                       {QStringLiteral("Patient imported : RENÉE LEFÈVRE")},
                       QStringLiteral("LEFÈVRE"),
                       {{QStringLiteral("PNAME"), QStringLiteral("RENÉE")}},
                       {QStringLiteral("GLU")},
                       {}};

    // SEX "MFU" is cut to 1 character and AGEU "YMW" to 2. The SEX line is expected first even
    // though AGEU comes earlier in the line.
    cases << OrderCase{QStringLiteral("too-long.csv"),
                       commaLine(QStringLiteral("CUT,VALUES"),
                                 QStringLiteral("06/20/1980,44,YMW,MFU,SMITH,N,ER,12,O,A12,555,,,,,"
                                                ",,,,,NONE,CBC")),
                       {QStringLiteral("Value too long for SEX, cut to a length of 1: MFU"),
                        QStringLiteral("Value too long for AGEU, cut to a length of 2: YMW"),
                        QStringLiteral("Patient imported : CUT VALUES")},
                       QStringLiteral("VALUES"),
                       {{QStringLiteral("SEX"), QStringLiteral("M")},
                        {QStringLiteral("AGEU"), QStringLiteral("YM")}},
                       {QStringLiteral("CBC")},
                       {}};

    // An empty physician field refuses the order.
    cases << OrderCase{
        QStringLiteral("no-physician.csv"),
        commaLine(QStringLiteral("NO,DOCTOR"),
                  QStringLiteral("06/20/1980,44,Y,M,,N,ER,12,O,A12,555,,,,,,,,,,NONE,"
                                 "CBC")),
        {QStringLiteral("EMPTY Physician field")},
        QStringLiteral("DOCTOR"),
        {},
        {},
        {}};

    // Both name fields are empty: each is logged, yet the patient is stored. It is found below by
    // COALESCE(PLAST, '') = ''.
    cases << OrderCase{QStringLiteral("no-name.csv"),
                       commaLine(QStringLiteral(",")),
                       // the default rule of VALID.FULLNAME gives ", " here, which passes
                       {QStringLiteral("EMPTY Patient Name"),
                        QStringLiteral("EMPTY Patient Last Name"),
                        QStringLiteral("Patient imported :  ")},
                       QString(),
                       {},
                       {QStringLiteral("CBC")},
                       {}};
    return cases;
}

// The lines a file left in the log: after its "Reading File :" line, up to
// the line of one blank that follows every file.
QStringList fileLines(const QString& log, const QString& fullName)
{
    // The run's log separates lines with CR LF.
    const QStringList lines = log.split(QStringLiteral("\r\n"));
    // Matches the whole line, so the full path inbox() + file name must be given.
    const qsizetype at = lines.indexOf(QStringLiteral("Reading File :") + fullName);
    // A marker line makes the comparison fail visibly when the file was never read.
    if (at < 0)
        return {QStringLiteral("<not read>")};
    QStringList out;
    // Collects lines until the single-blank separator or the end of the log.
    for (qsizetype i = at + 1; i < lines.size() && lines[i] != QStringLiteral(" "); ++i)
        out << lines[i];
    return out;
}

// Gives the table's tests their own fixture name; everything comes from ImportFixture.
class OrderFileTable : public ImportFixture
{};

} // namespace

// Drops every case at once and checks each file's own log lines, patient row, procedure lines,
// message and archive copy after a single run.
TEST_F(OrderFileTable, EachFileIsStoredOrRejectedWithItsLogAndArchived)
{
    const QList<OrderCase> cases = orderCases();
    // All files are in the inbox before the one run starts.
    for (const OrderCase& c : cases)
        drop(c.file, c.bytes);
    const QString log = run();
    ASSERT_TRUE(ran);
    // The listing of files at the top of the log includes the "." and ".." entries.
    EXPECT_TRUE(log.startsWith(QStringLiteral("Files to Import : .,..,"))) << log.toStdString();
    // Every file leaves the inbox, the refused ones too.
    EXPECT_TRUE(inboxNames().isEmpty()) << inboxNames().join(QLatin1Char(' ')).toStdString();

    int stored = 0;
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(fileLines(log, inbox() + c.file), c.log);
        // Refused files are archived as well.
        EXPECT_TRUE(QFile::exists(archive() + c.file));
        // A refused file that names a last name must not have stored a patient under it.
        if (!c.last.isEmpty() && c.codes.isEmpty()) {
            EXPECT_EQ(patientsNamed(c.last), 0);
        }
        if (c.codes.isEmpty())
            continue;
        // Counts the patients the table expects; the total in PATFILE must equal it, so any extra
        // row fails.
        ++stored;
        // The ternary passes a non-null empty string for the no-name case.
        const ResultRows r =
            dm->ibdb.select(QStringLiteral("SELECT * FROM PATFILE WHERE COALESCE(PLAST, '') = ?"),
                            {c.last.isEmpty() ? QStringLiteral("") : c.last});
        // Exactly one row per last name, so a duplicate import fails here.
        ASSERT_EQ(r.rows.size(), 1);
        for (auto it = c.row.begin(); it != c.row.end(); ++it) {
            const QVariant v = r.value(0, it.key());
            if (it.value().isValid())
                EXPECT_EQ(v.toString(), it.value().toString()) << it.key().toStdString();
            else // NULL (blobs read as empty text)
                EXPECT_TRUE(v.isNull() || v.toString().isEmpty()) << it.key().toStdString();
        }
        // PAT_IDX must equal LABID and RLABID must be set; LABID then keys the procedure lines and
        // the message.
        const int labId = r.value(0, QStringLiteral("LABID")).toInt();
        EXPECT_EQ(r.value(0, QStringLiteral("PAT_IDX")).toInt(), labId);
        EXPECT_FALSE(r.value(0, QStringLiteral("RLABID")).toString().isEmpty());
        QStringList codes;
        // Ordered by IDX, so the codes must come out in the order the file listed them.
        for (const QVariantList& line :
             dm->ibdb
                 .select(QStringLiteral("SELECT GENERICCODE FROM PATFILEDAILY WHERE PAT_IDX = ? "
                                        "ORDER BY IDX"),
                         {labId})
                 .rows)
            codes << line.value(0).toString();
        EXPECT_EQ(codes, c.codes);
        const ResultRows m =
            dm->ibdb.select(QStringLiteral("SELECT MESS FROM MESSAGES WHERE IDX = ?"), {labId});
        // A missing MESSAGES row reads as a null string and matches a case that expects none.
        EXPECT_EQ(m.isEmpty() ? QString() : m.value(0, QStringLiteral("MESS")).toString(),
                  c.message);
    }
    // Every PATFILE row must come from one of the cases that expects a patient.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PATFILE")), stored);
    // the patient list shows what the run stored
    EXPECT_EQ(dm->tbPats.recordCount(), stored);
    // every file is remembered by its bytes, so a second drop is known
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IMPORTED_FILES")), cases.size());

    // the copies are the files byte for byte
    const auto copy = [this](const QString& name) {
        // Reads the archived copy's bytes, to compare them with what was dropped.
        return folder.read(QStringLiteral("import/orders/") + name);
    };
    // Rebuilds the Latin-1 order exactly as in its case; the copy must not be re-encoded.
    Hl7Order latin1;
    latin1.name = QStringLiteral("MÜLLER^JÖRG");
    latin1.latin1 = true;
    EXPECT_EQ(copy(QStringLiteral("latin1.hl7")), latin1.bytes());
    // The copy keeps the ignored lines and the CR LF line ends.
    EXPECT_EQ(copy(QStringLiteral("two-lines.csv")),
              commaLine(QStringLiteral("TWO,LINES")) + "\r\nsecond,line\r\n\r\nthird\r\n");
    EXPECT_EQ(copy(QStringLiteral("example.txt")),
              QByteArray("JOHN,DOE,06/20/1980,44,Y,M,SMITH,N,ER,12,O,A12,555,,,,,,,,,,NONE,CBC,"
                         "XTRAF|URGENT"));
    // Rebuilds the line-feed-only order; its copy must keep LF line ends.
    Hl7Order lf;
    lf.name = QStringLiteral("ROE^ANN");
    lf.sex = QStringLiteral("F");
    lf.codes = {QStringLiteral("GLU")};
    lf.lineEnd = QStringLiteral("\n");
    EXPECT_EQ(copy(QStringLiteral("lf-only.hl7")), lf.bytes());

    // the first import wrote every setting with its default, ready to edit
    const IniFile ini(folder.file(QStringLiteral("IMPORT.INI")));
    // Counts of the keys the first import wrote to each section of IMPORT.INI.
    EXPECT_EQ(ini.keyNames(QStringLiteral("HL7")).size(), 16);
    EXPECT_EQ(ini.keyNames(QStringLiteral("VALIDATION")).size(), 27);
    EXPECT_EQ(ini.keyNames(QStringLiteral("VALIDATION2")).size(), 24);
    // The default takes the first name from PID.5.2 and PID.5.3, which gives the "JOHN M" of the
    // good case.
    EXPECT_EQ(ini.value(QStringLiteral("HL7"), QStringLiteral("PATNAME")),
              QStringLiteral("PID.5.2,PID.5.3"));
    // A rule is a condition, then the value to store, each followed by "|".
    EXPECT_EQ(ini.value(QStringLiteral("VALIDATION"), QStringLiteral("VALID.BDATE")),
              QStringLiteral("IsDate(x) | replace(x,\" \",\"\") |"));
    EXPECT_EQ(ini.value(QStringLiteral("VALIDATION2"), QStringLiteral("VALID.INOUT")),
              QStringLiteral("InStr(\"IO\",x)>0 | mid(x,1,1) |"));
}

// A site's own setting applies from the next file on: here a field map
// that takes the last name from another field, and a stricter rule.
TEST_F(OrderFileTable, EditedSettingsApplyToTheNextFile)
{
    // Imported with the default settings, so the last name comes from PID-5.
    drop(QStringLiteral("first.hl7"), Hl7Order().bytes());
    run();
    EXPECT_EQ(patientsNamed(QStringLiteral("DOE")), 1);
    // The last name is now taken from PID-3, the external id, so the patients below are stored
    // under EXT7 and EXT8.
    dm->IniWrite(QStringLiteral("IMPORT"), QStringLiteral("HL7"), QStringLiteral("PATLASTNAME"),
                 QStringLiteral("PID.3"));
    // From now on only "F" passes the sex rule.
    dm->IniWrite(QStringLiteral("IMPORT"), QStringLiteral("VALIDATION"),
                 QStringLiteral("VALID.SEX"), QStringLiteral("x=\"F\" | x |"));
    // Female, so it passes the new rule and is stored with PLAST EXT7.
    Hl7Order second;
    second.externalId = QStringLiteral("EXT7");
    second.sex = QStringLiteral("F");
    drop(QStringLiteral("second.hl7"), second.bytes());
    // Sex M now fails the rule, so nothing is stored under EXT8.
    Hl7Order third;
    third.externalId = QStringLiteral("EXT8");
    drop(QStringLiteral("third.hl7"), third.bytes());
    // first.hl7 has already left the inbox, so this run reads only the two new files.
    const QString log = run();
    EXPECT_EQ(patientsNamed(QStringLiteral("EXT7")), 1);
    EXPECT_EQ(patientsNamed(QStringLiteral("EXT8")), 0);
    EXPECT_EQ(fileLines(log, inbox() + QStringLiteral("third.hl7")),
              QStringList{QStringLiteral("EMPTY Sex FieldM")});
}
