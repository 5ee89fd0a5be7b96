#!/usr/bin/python3
"""Writes the ORM^O01 order messages of the HL7 benchmark: orm_10.hl7,
orm_40.hl7 and orm_200.hl7, segments ended by a carriage return.

Each message carries one patient with visit, insurance, guarantor and
diagnosis segments, then orders (ORC, OBR, OBX...) until it has the wanted
number of segments. The content is fixed, so the files are the same on every
run."""
import os

TESTS = [("CBC", "COMPLETE BLOOD COUNT"), ("GLU", "GLUCOSE FASTING"), ("TSH", "THYROID STIMULATING HORMONE"),
         ("LIPID", "LIPID PANEL"), ("CMP", "COMPREHENSIVE METABOLIC PANEL"), ("HBA1C", "HEMOGLOBIN A1C"),
         ("UA", "URINALYSIS COMPLETE"), ("PSA", "PROSTATE SPECIFIC ANTIGEN"), ("FERR", "FERRITIN"),
         ("B12", "VITAMIN B12"), ("CRP", "C REACTIVE PROTEIN"), ("ESR", "SEDIMENTATION RATE")]
OBSERVATIONS = [("8302-2", "PATIENT HEIGHT", "NM", "70", "in"), ("29463-7", "PATIENT WEIGHT", "NM", "180", "lb"),
                ("3167-4", "URINE VOLUMEN", "NM", "1500", "mL"), ("2160-0", "CREAT", "NM", "0.9", "mg/dL"),
                ("11884-4", "PREGWEEKS", "NM", "", "wk"), ("DIAB", "DIABETIC", "ST", "N", ""),
                ("ABOR", "ABORTIONS", "ST", "N", ""), ("LABR", "LABORS", "ST", "N", ""),
                ("PREG", "PREGNANCIES", "ST", "N", "")]


def header():
    return [
        "MSH|^~\\&|NORTHSIDE_EMR|NORTHSIDE FAMILY CLINIC|KESTROVA|REFERENCE LAB|20261212083000||ORM^O01|MSG20261212083000001|P|2.3|||AL|NE",
        "PID|1|4711|556677^^^NFC^MR~123-45-6789^^^SSA^SS||DOE^JOHN^MICHAEL^JR^^^L||19800620|M||2106-3^WHITE^HL70005|12 ELM STREET^APT 4B^SPRINGFIELD^IL^62701^USA^H||(217)555-0123^PRN^PH~(217)555-0199^ORN^CP|(217)555-0150^WPN^PH|EN^ENGLISH^HL70296|M^MARRIED^HL70002|CHR^CHRISTIAN^HL70006|ACC778899|123-45-6789",
        "PD1|||NORTHSIDE FAMILY CLINIC^^1001|1234567893^SMITH^ANNA^R^^DR^MD",
        "NTE|1|P|PATIENT FASTING SINCE MIDNIGHT, DRAW BEFORE 10 AM",
        "PV1|1|O|CARDIO^204^B^NORTHSIDE FAMILY CLINIC||||1234567893^SMITH^ANNA^R^^DR^MD|||CAR||||1|||1234567893^SMITH^ANNA^R^^DR^MD|OP|V00012345|||||||||||||||||||||||||20261212080000",
        "IN1|1|BCBSIL001|PAYER77|BLUE CROSS BLUE SHIELD OF ILLINOIS|PO BOX 805107^^CHICAGO^IL^60680^USA||(800)555-0100|GRP44556|NORTHSIDE EMPLOYERS||||20260101|20261231|||DOE^JOHN^MICHAEL|01^SELF^HL70063|19800620|12 ELM STREET^APT 4B^SPRINGFIELD^IL^62701^USA|||1||||||||||||||MEM555012345|||||||M",
        "GT1|1||DOE^JOHN^MICHAEL||12 ELM STREET^APT 4B^SPRINGFIELD^IL^62701^USA|(217)555-0123|||||SEL^SELF",
        "DG1|1|I10|E11.9^TYPE 2 DIABETES MELLITUS WITHOUT COMPLICATIONS^I10||20261212|W",
    ]


def order(n, observations):
    code, name = TESTS[(n - 1) % len(TESTS)]
    placer = "ORD%06d" % (1000 + n)
    minute = (n * 7) % 60
    segs = [
        "ORC|NW|%s|||SC||^^^20261212%02d%02d00^^R||20261212083000|JANE^NURSE^^^^RN||1234567893^SMITH^ANNA^R^^DR^MD|CARDIO^204^B|(217)555-0150" % (placer, 8 + n % 4, minute),
        "OBR|%d|%s||%s^%s^L|R|20261212080000|20261212%02d%02d00|||||||20261212083000|BLD&BLOOD&HL70070|1234567893^SMITH^ANNA^R^^DR^MD|(217)555-0150|||||||||1^^^20261212%02d%02d00^^R" % (n, placer, code, name, 8 + n % 4, minute, 8 + n % 4, minute),
    ]
    for k in range(observations):
        ident, oname, kind, value, unit = OBSERVATIONS[(n + k - 1) % len(OBSERVATIONS)]
        segs.append("OBX|%d|%s|%s^%s^LN||%s|%s|||||F" % (k + 1, kind, ident, oname, value, unit))
    return segs


def message(total):
    segs = header()
    n = 1
    while len(segs) < total:
        room = total - len(segs)
        if room < 2:
            segs.append("NTE|%d|L|ORDER COMMENT %d" % (n, n))
            continue
        segs.extend(order(n, min(2, room - 2)))
        n += 1
    assert len(segs) == total
    return "\r".join(segs) + "\r"


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for total in (10, 40, 200):
        with open(os.path.join(here, "orm_%d.hl7" % total), "wb") as f:
            f.write(message(total).encode("ascii"))
