#pragma once

#include "app/hl7/ParseLayout.h"

#include <QString>
#include <QStringView>

// Turns an HL7 version 2 message into the parse text: an INI-style text with
// one section per segment line and a closing [Message] section, lines ended
// by carriage return and line feed. Segment lines end at a carriage return,
// a line feed or both; blank lines are skipped.
//
//   PID|1||556||DOE^JOHN^M||19800620|M
// becomes
//   [PID]
//   PID.0=PID
//   PID.1=1
//   PID.3=556
//   PID.5.1=DOE
//   PID.5.2=JOHN
//   PID.5.3=M
//   PID.7=19800620
//   PID.8=M
//   COUNT=8
//
// A name that occurs more than once numbers all its sections from 1 (OBR-1,
// OBR-2), while the keys keep the bare name (OBR.4.1 in section OBR-2). The
// [Message] section lists the sections (SegmentList), the repeated names
// (SegmentMult) and, for each repeated name, its number of occurrences.
// With layout, also records where the sections and entries lie.
QString ParseMessage(QStringView message, ParseLayout* layout = nullptr);

// One segment line: its name (first field, trimmed, upper-cased).
QString SegmentName(QStringView line);

class TextWriter;

// Appends the entries of one segment line under the key name `name` and
// its "COUNT=" line. Fields are numbered from 0 (the name), plus one in the
// segments MSH and H so that MSH.2 holds the encoding characters. A field
// holding "^" but not "^~" gives one entry per non-blank component; any
// other non-blank field gives one entry; blank ones give none.
void ParseSegment(QStringView line, QStringView name, TextWriter& out,
                  std::vector<ParseEntry>* entries = nullptr);
