// The parse text of a message: sections, numbering, entries and the closing
// [Message] section.
#include "app/hl7/ParseText.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// Turns each "\n" into "\r\n", so the table below can be written with plain line ends while
// ParseMessage ends every line with CR LF; "A\nB\n" becomes "A\r\nB\r\n".
QString crlf(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

// One row of the parameterised suite. name becomes the test's name, so it may hold only letters,
// digits and underscores, and it must differ from every other row.
struct ParseCase
{
    const char* name;
    const char* message;
    const char* parseText; // with "\n" for each line end
};

// The rows pin down the numbering rules. MSH and H start at .1 with their own name, while other
// segments put the name at .0, so MSH|^~\&|LIS gives MSH.3=LIS. Fields and components that are
// empty or only blanks get no entry but still count; trailing empty fields do not, so "|a||" gives
// COUNT=1. Repeated names get -1, -2 suffixes and a SegmentMult count. The MSH encoding field
// stays whole, while the one after H is split at ^.
const ParseCase kParseCases[] = {
    {"MshShiftedByOneAndEncodingCharactersWhole", "MSH|^~\\&|LIS|CLINIC|||||ORM^O01|123|P|2.3",
     "[MSH]\nMSH.1=MSH\nMSH.2=^~\\&\nMSH.3=LIS\nMSH.4=CLINIC\nMSH.9.1=ORM\nMSH.9.2=O01\n"
     "MSH.10=123\nMSH.11=P\nMSH.12=2.3\nCOUNT=12\n\n"
     "[Message]\nSegmentList=MSH,\nSegmentMult=\n"},
    {"PidComponentsAndBlankFields", "MSH|^~\\&\rPID|1||556||DOE^JOHN^M||19800620|M",
     "[MSH]\nMSH.1=MSH\nMSH.2=^~\\&\nCOUNT=2\n\n"
     "[PID]\nPID.0=PID\nPID.1=1\nPID.3=556\nPID.5.1=DOE\nPID.5.2=JOHN\nPID.5.3=M\n"
     "PID.7=19800620\nPID.8=M\nCOUNT=8\n\n"
     "[Message]\nSegmentList=MSH,PID,\nSegmentMult=\n"},
    {"RepetitionsStayInsideValues", "MSH|^~\\&\rZZZ|A~B|A^B~C^D|^^|  |x^ ^y\\T\\&z",
     "[MSH]\nMSH.1=MSH\nMSH.2=^~\\&\nCOUNT=2\n\n"
     "[ZZZ]\nZZZ.0=ZZZ\nZZZ.1=A~B\nZZZ.2.1=A\nZZZ.2.2=B~C\nZZZ.2.3=D\n"
     "ZZZ.5.1=x\nZZZ.5.3=y\\T\\&z\nCOUNT=5\n\n"
     "[Message]\nSegmentList=MSH,ZZZ,\nSegmentMult=\n"},
    {"RepeatedSegmentsAllNumbered",
     "MSH|^~\\&\rOBR|1||CBC\rNTE|1||A\rOBR|2||GLU\rNTE|2||B\rNTE|3||C",
     "[MSH]\nMSH.1=MSH\nMSH.2=^~\\&\nCOUNT=2\n\n"
     "[OBR-1]\nOBR.0=OBR\nOBR.1=1\nOBR.3=CBC\nCOUNT=3\n\n"
     "[NTE-1]\nNTE.0=NTE\nNTE.1=1\nNTE.3=A\nCOUNT=3\n\n"
     "[OBR-2]\nOBR.0=OBR\nOBR.1=2\nOBR.3=GLU\nCOUNT=3\n\n"
     "[NTE-2]\nNTE.0=NTE\nNTE.1=2\nNTE.3=B\nCOUNT=3\n\n"
     "[NTE-3]\nNTE.0=NTE\nNTE.1=3\nNTE.3=C\nCOUNT=3\n\n"
     "[Message]\nSegmentList=MSH,OBR-1,NTE-1,OBR-2,NTE-2,NTE-3,\nSegmentMult=OBR,NTE,\n"
     "OBR=2\nNTE=3\n"},
    {"SegmentHNumberedLikeMsh", "H|\\^&|||LAB\rP|1||77",
     "[H]\nH.1=H\nH.2.1=\\\nH.2.2=&\nH.5=LAB\nCOUNT=5\n\n"
     "[P]\nP.0=P\nP.1=1\nP.3=77\nCOUNT=3\n\n"
     "[Message]\nSegmentList=H,P,\nSegmentMult=\n"},
    {"ValuesUntrimmedNamesTrimmedAndUpperCased", "MSH|^~\\&\r pid | x |DOE^ JOHN ",
     "[MSH]\nMSH.1=MSH\nMSH.2=^~\\&\nCOUNT=2\n\n"
     "[PID]\nPID.0= pid \nPID.1= x \nPID.2.1=DOE\nPID.2.2= JOHN \nCOUNT=2\n\n"
     "[Message]\nSegmentList=MSH,PID,\nSegmentMult=\n"},
    {"LowerCaseRepeatedNamesNumberedToo", "MSH|^~\\&\robx|1\rOBX|2",
     "[MSH]\nMSH.1=MSH\nMSH.2=^~\\&\nCOUNT=2\n\n"
     "[OBX-1]\nOBX.0=obx\nOBX.1=1\nCOUNT=1\n\n"
     "[OBX-2]\nOBX.0=OBX\nOBX.1=2\nCOUNT=1\n\n"
     "[Message]\nSegmentList=MSH,OBX-1,OBX-2,\nSegmentMult=OBX,\nOBX=2\n"},
    {"LineWithoutSeparatorCountsUnderTheLineBefore",
     "MSH|^~\\&\rOBX|1|TX|NOTE||first part\rsecond part",
     "[MSH]\nMSH.1=MSH\nMSH.2=^~\\&\nCOUNT=2\n\n"
     "[OBX-1]\nOBX.0=OBX\nOBX.1=1\nOBX.2=TX\nOBX.3=NOTE\nOBX.5=first part\nCOUNT=5\n\n"
     "[SECOND PART]\nSECOND PART.0=second part\nCOUNT=0\n\n"
     "[Message]\nSegmentList=MSH,OBX-1,SECOND PART,\nSegmentMult=OBX,\nOBX=2\n"},
    {"BlankNameField", "MSH|^~\\&\r|a||",
     "[MSH]\nMSH.1=MSH\nMSH.2=^~\\&\nCOUNT=2\n\n"
     "[]\n.1=a\nCOUNT=1\n\n"
     "[Message]\nSegmentList=MSH,,\nSegmentMult=\n"},
};

class ParseTextTest : public testing::TestWithParam<ParseCase>
{};

// Each row's message is parsed and compared with its expected text after the CR LF conversion, so
// a difference in line ends alone fails the row.
TEST_P(ParseTextTest, GivesTheParseText)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(ParseMessage(QString::fromUtf8(c.message)), crlf(c.parseText));
}

INSTANTIATE_TEST_SUITE_P(Messages, ParseTextTest, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& param) {
                             return std::string(param.param.name);
                         });

// The plain CR text is the reference. The LF, CR LF, blank-line and framed variants must each give
// exactly its parse text, so line breaks, whitespace-only lines and the two framing characters may
// not add sections or shift any numbering.
TEST(ParseText, LineEndsAndBlankLinesDoNotMatter)
{
    const QString cr = QStringLiteral("MSH|^~\\&|LIS\rPID|1||556\rOBR|1\rOBR|2\r");
    const QString expected = ParseMessage(cr);
    QString lf = cr;
    lf.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString crlfText = cr;
    crlfText.replace(QLatin1Char('\r'), QLatin1String("\r\n"));
    const QString blanks =
        QStringLiteral("\n\r\n   \nMSH|^~\\&|LIS\r\n\t \r\rPID|1||556\n\nOBR|1\r \rOBR|2");
    // block framing: vertical tab before the first segment, file separator after the last
    const QString framed = QStringLiteral("\x0bMSH|^~\\&|LIS\rPID|1||556\rOBR|1\rOBR|2\r\x1c\r");
    // The variant is streamed on failure to show which one differed.
    for (const QString& variant : {lf, crlfText, blanks, framed})
        EXPECT_EQ(ParseMessage(variant), expected) << variant.toStdString();
}

// Because 7919 is odd, (i * 7919) % 256 meets each code from 0 to 255 once in every 256 steps, so
// the 4096 characters hold each code 16 times, with control characters, CR, LF and separators
// included. The appended MSH| gives the text a header, and only the shape of the result is
// checked.
TEST(ParseText, GarbageGivesSectionsWithoutFailing)
{
    QString garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(QChar(char16_t((i * 7919) % 256)));
    garbage.append(QStringLiteral("MSH|"));
    const QString text = ParseMessage(garbage);
    EXPECT_TRUE(text.endsWith(QLatin1String("\r\n")));
    EXPECT_TRUE(text.contains(QLatin1String("[Message]\r\nSegmentList=")));
}

} // namespace
