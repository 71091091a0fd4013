// The customer name reader on arbitrary files, and the writer's files read
// back: the reader never uses more than 24 name bytes, never changes the file,
// and reads back every name the writer accepts.

#include "CustomerName.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QDir dir = FreshFolder();
    const QString path = WriteFile(dir, QStringLiteral("spcust.ver"), bytes);

    CustomerNameFileStatus status = CustomerNameFileStatus::Missing;
    const QString name = ReadCustomerNameFile(path, &status);
    FUZZ_CHECK(ReadFile(path) == bytes);
    FUZZ_CHECK((status == CustomerNameFileStatus::Ok) == bytes.startsWith("VER "));
    FUZZ_CHECK(status == CustomerNameFileStatus::Ok || name.isNull());
    // At most one character per stored byte.
    FUZZ_CHECK(name.size() <= kCustomerNameBytes);
    FUZZ_CHECK(name == name.trimmed());

    // The same bytes as a name to write.
    const QString wanted = QString::fromUtf8(bytes);
    QString error;
    const QByteArray file = MakeCustomerNameFile(wanted, &error);
    if (file.isEmpty()) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(file.size() == 4 + kCustomerNameBytes);
    const QString written = WriteFile(dir, QStringLiteral("written.ver"), file);
    const QString back = ReadCustomerNameFile(written);
    FUZZ_CHECK(back == (wanted.trimmed().isEmpty() ? QString() : wanted.trimmed()));
    return 0;
}
