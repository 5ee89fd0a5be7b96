// Dataset documents arrive from the network: reading any bytes must end in
// a table or in the one error, and a table read must survive being written
// and read again with the same rows and columns.
#include "platform/core/Error.h"
#include "platform/data/MemTable.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    MemTable table;
    try {
        table.loadDocument(bytes);
    } catch (const KestrovaError&) {
        return 0;
    }
    MemTable again;
    again.loadDocument(table.toDocument()); // must not throw
    if (again.rowCount() != table.rowCount() || again.fieldCount() != table.fieldCount())
        std::abort();
    try {
        table.setFilter(QStringLiteral("%1 like 'a%'").arg(table.field(0).name));
    } catch (const KestrovaError&) {
    }
    return 0;
}
