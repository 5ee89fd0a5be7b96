// libFuzzer target of the HL7 parser's way through the disk, as the import
// reads an order file: every input is written as an order file and loaded
// from it, the parse file must hold the parse text, and a second parser
// that reads the parse file must answer every lookup alike. Slower than
// fuzz_hl7 (the parser's in-memory path) by the file work.
#include "Hl7PlainReader.h"
#include "platform/core/Error.h"

#include <QFile>
#include <cstdint>

using namespace fuzzhl7;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString folder = workFolder();
    const QString file = folder + QStringLiteral("order.hl7");
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(bytes) != bytes.size())
            fail("cannot write the input file", file);
    }

    static THL7 parser(folder);
    try {
        parser.Load(file, true);
    } catch (const KestrovaError& e) {
        fail("Load failed", e.text());
    }
    const QString message = decodeText(bytes).text;
    if (parser.Loaded()) {
        // the parse file holds the parse text
        QFile parseFile(parser.parseFileName());
        if (!parseFile.open(QIODevice::ReadOnly) ||
            decodeText(parseFile.readAll()).text != parser.parseText())
            fail("parse file differs", message);
    }
    THL7 reread(folder);
    checkLoad(parser, message, size, [&](const QString& path, const QString& value) {
        if (reread.GetValue(path) != value)
            fail("GetValue after reading the parse file", path);
    });
    return 0;
}
