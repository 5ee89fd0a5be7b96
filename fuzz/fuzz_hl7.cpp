// libFuzzer target of the HL7 parser's in-memory path: every input is
// decoded as an order file's bytes are (UTF-8, else Latin-1) and handed to
// the parser as text; the lookups are compared with a plain reading of the
// parse text. Nothing is read from the disk (the parse file is written to a
// folder in memory and never read back), so that an hour covers millions of
// inputs; fuzz_hl7_file fuzzes the way through the files.
#include "Hl7PlainReader.h"
#include "platform/core/Error.h"
#include "platform/core/TextDecoding.h"

#include <cstdint>

using namespace fuzzhl7;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString message = decodeText(bytes).text;
    static THL7 parser(workFolder());
    try {
        parser.Load(message, false);
    } catch (const KestrovaError& e) {
        fail("Load failed", e.text());
    }
    checkLoad(parser, message, size, {});
    return 0;
}
