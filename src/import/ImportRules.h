#pragma once

#include <QString>

// The settings of the order import in IMPORT.INI, with the defaults written
// there when a key is missing: the HL7 field map (section "HL7"), the rules
// of the HL7 import (section "VALIDATION") and those of the comma-separated
// import (section "VALIDATION2"). A rule's kind tells the library how to
// test and convert the value: D date, I integer, N number, S text.

struct ImportRule
{
    const char* key;
    char kind;
    const char* defaultRule;

    QString keyText() const { return QString::fromLatin1(key); }
    QString defaultText() const { return QString::fromLatin1(defaultRule); }
};

struct FieldPath
{
    const char* key;
    const char* defaultPaths;

    QString keyText() const { return QString::fromLatin1(key); }
    QString defaultText() const { return QString::fromLatin1(defaultPaths); }
};

// The rules of the seven patient fields both imports test alike (names,
// birth date with age, sex, physician), one table per format.
struct PatientFieldRules
{
    ImportRule name;
    ImportRule lastName;
    ImportRule fullName;
    ImportRule birthDate;
    ImportRule age;
    ImportRule ageUnit;
    ImportRule sex;
    ImportRule physician;
};

namespace ImportSections {
inline const QString Hl7Map = QStringLiteral("HL7");
inline const QString Hl7Rules = QStringLiteral("VALIDATION");
inline const QString CommaRules = QStringLiteral("VALIDATION2");
} // namespace ImportSections

// Where the HL7 import finds each field.
namespace Hl7Fields {
inline constexpr FieldPath PatName{"PATNAME", "PID.5.2,PID.5.3"};
inline constexpr FieldPath PatLastName{"PATLASTNAME", "PID.5.1"};
inline constexpr FieldPath BDate{"BDATE", "PID.7"};
inline constexpr FieldPath Sex{"SEX", "PID.8"};
inline constexpr FieldPath Physician{"PHYSICIAN", "OBR.16.2,OBR.16.3"};
inline constexpr FieldPath InsId{"INSID", "IN1.4"};
inline constexpr FieldPath MemberId{"MEMBERID", "IN1.36"};
inline constexpr FieldPath PayerId{"PAYERID", "IN1.3"};
inline constexpr FieldPath Location{"LOCATION", "PV1.3"};
inline constexpr FieldPath Room{"ROOM", "PV1.3.2"};
inline constexpr FieldPath InOut{"IN_OUT", "PV1.2"};
inline constexpr FieldPath ExLabId{"EXLABID", "PID.3,PID.18"};
inline constexpr FieldPath Phone{"PHONE", "PID.13"};
inline constexpr FieldPath Notes{"NOTES", "NTE.3"};
inline constexpr FieldPath Procedures{"PROCEDURES", "OBR.4.1"};
inline constexpr FieldPath CollectDt{"COLLECTDT", "OBR.7"};
} // namespace Hl7Fields

// The clinical parameters P1 to P9, as observation names of OBX segments
// (HL7) and rule keys (both imports).
inline constexpr const char* kObservationNames[9] = {"HEIGHT",    "WEIGHT",    "VOLUMEN",
                                                     "CREAT",     "PREGWEEKS", "DIABETIC",
                                                     "ABORTIONS", "LABORS",    "PREGNANCIES"};

// The HL7 import's rules, in the order they are applied.
namespace Hl7Rules {
inline constexpr ImportRule Name{"VALID.NAME", 'S', "between(len(x),1,15) | x | mid(x,1,15)"};
inline constexpr ImportRule LastName{"VALID.LASTNAME", 'S',
                                     "between(len(x),1,25) | x | mid(x,1,25)"};
inline constexpr ImportRule FullName{"VALID.FULLNAME", 'S',
                                     "between(len(x),2,40) | x | mid(x,1,40)"};
inline constexpr ImportRule BDate{"VALID.BDATE", 'D', "IsDate(x) | replace(x,\" \",\"\") | "};
inline constexpr ImportRule Age{"VALID.AGE", 'I', "between(x,0,150) | x | "};
inline constexpr ImportRule AgeU{"VALID.AGEU", 'S',
                                 "len(x)>0 and InStr(\"YMWDH\",x)>0| x | \"Y\" "};
inline constexpr ImportRule Sex{"VALID.SEX", 'S', "len(x)>0 and InStr(\"MFU\",x)>0| x |  "};
inline constexpr ImportRule Physician{"VALID.PHYSICIAN", 'S', "len(x)<20| x | mid(x, 1,20) "};
inline constexpr ImportRule Mc{"VALID.MC", 'S', "len(x)>0 and InStr(\"YT\",x)>0| \"T\" | \"N\" "};
inline constexpr ImportRule InsId{"VALID.INSID", 'S', "len(x)<20 | x | mid(x,1,20)"};
inline constexpr ImportRule MemberId{"VALID.MEMBERID", 'S', "len(x)<20 | x | mid(x,1,20)"};
inline constexpr ImportRule PayerId{"VALID.PAYERID", 'S', "len(x)<20 | x | mid(x,1,20)"};
inline constexpr ImportRule Location{"VALID.LOCATION", 'S', "len(x)<20 | x | mid(x,1,20)"};
inline constexpr ImportRule Room{"VALID.ROOM", 'S', "len(x)<10 | x | mid(x,1,10)"};
inline constexpr ImportRule InOut{"VALID.INOUT", 'S', "InStr(\"IOE\",x)>0 | mid(x,1,1) | "};
inline constexpr ImportRule ExLabId{"VALID.EXLABID", 'S', "len(x)<20| x | mid(x,1,20) "};
inline constexpr ImportRule Phone{"VALID.PHONE", 'S', "len(x)<=11| x | mid(x,1,11)"};
inline constexpr ImportRule Notes{"VALID.NOTES", 'S', "len(x)<100| x | mid(x,1,100) "};
inline constexpr PatientFieldRules Patient{Name, LastName, FullName, BDate,
                                           Age,  AgeU,     Sex,      Physician};
// P1 to P9
inline constexpr ImportRule Params[9] = {
    {"VALID.HEIGHT", 'N', "(n>0) and (n<12*8) | x |  "},
    {"VALID.WEIGHT", 'N', "(n>0) and (n<1000) | x |  "},
    {"VALID.VOLUMEN", 'N', "(n>0) | x |  "},
    {"VALID.CREAT", 'N', "(n>0) | x | "},
    {"VALID.PREGWEEKS", 'N', "(n>0) and (n<42)| x | "},
    {"VALID.DIABETIC", 'S', "len(x)>0 and InStr(\"YN\",x)>0| YN(x) | "},
    {"VALID.ABORTIONS", 'S', "len(x)>0 and InStr(\"YN\",x)>0| YN(x) | "},
    {"VALID.LABORS", 'S', "InStr(\"YN\",x)>0| YN(x) | "},
    {"VALID.PREGNANCIES", 'S', "len(x)>0 and InStr(\"YN\",x)>0| YN(x) | "},
};
} // namespace Hl7Rules

// The comma-separated import's rules, in the order they are applied.
namespace CommaRules {
inline constexpr ImportRule Name{"VALID.NAME", 'S', "len(x)>=1 and len(x)<=15 | x | mid(x,1,15)"};
inline constexpr ImportRule LastName{"VALID.LASTNAME", 'S',
                                     "len(x)>=1 and len(x)<=25 | x | mid(x,1,25)"};
inline constexpr ImportRule FullName{"VALID.FULLNAME", 'S',
                                     "len(x)>2 and len(x)<=40 | x | mid(x,1,40) "};
inline constexpr ImportRule BDate{"VALID.BDATE", 'D', "IsDate(x) | replace(x,\" \",\"\") | "};
inline constexpr ImportRule Age{"VALID.AGE", 'I', "(x>0) and (x<150) | x | "};
inline constexpr ImportRule AgeU{"VALID.AGEU", 'S',
                                 "len(x)>0 and InStr(\"YMWDH\",x)>0| x | \"Y\" "};
inline constexpr ImportRule Sex{"VALID.SEX", 'S', "len(x)>0 and InStr(\"MFU\",x)>0| x |  "};
inline constexpr ImportRule Physician{"VALID.PHYSICIAN", 'S', "len(x)<20| x | mid(x,1,20) "};
inline constexpr PatientFieldRules Patient{Name, LastName, FullName, BDate,
                                           Age,  AgeU,     Sex,      Physician};
// positions 7 to 22, in order
inline constexpr ImportRule Later[16] = {
    {"VALID.MC", 'S', "len(x)>0 and InStr(\"YT\",x)>0| \"T\" | \"N\" "},
    {"VALID.LOCATION", 'S', "len(x)<20| x | mid(x,1,20) "},
    {"VALID.ROOM", 'S', "len(x)<10| x | mid(x,1,10) "},
    {"VALID.INOUT", 'S', "InStr(\"IO\",x)>0 | mid(x,1,1) | "},
    {"VALID.EXLABID", 'S', "len(x)<20| x | mid(x,1,20) "},
    {"VALID.EXIDNUM", 'S', "len(x)<11| x | mid(x,1,11) "},
    {"VALID.HEIGHT", 'N', "(n>0) and (n<12*8) | x |  "},
    {"VALID.WEIGHT", 'N', "(n>0) and (n<1000) | x |  "},
    {"VALID.VOLUMEN", 'N', "(n>0) | x |  "},
    {"VALID.CREAT", 'N', "(n>0) | x |  "},
    {"VALID.PREGWEEKS", 'N', "(n>0) and (n<42)| x |  "},
    {"VALID.DIABETIC", 'S', "len(x)>0 and InStr(\"YN\",x)>0| YN(x) | "},
    {"VALID.ABORTIONS", 'S', "len(x)>0 and InStr(\"YN\",x)>0| YN(x) | "},
    {"VALID.LABORS", 'S', "len(x)>0 and InStr(\"YN\",x)>0| YN(x) | "},
    {"VALID.PREGNANCIES", 'S', "len(x)>0 and InStr(\"YN\",x)>0| YN(x) | "},
    {"VALID.NOTES", 'S', "len(x)<100| x | mid(x,1,100) "},
};
} // namespace CommaRules
