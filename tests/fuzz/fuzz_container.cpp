// The container reader on arbitrary files of both formats: query, password
// list, decipher and password edits on a copy. A read never changes its
// source; a failed operation writes nothing; a password list always fits the
// size the query reported.

#include "EncryptNewPC1.h"
#include "FuzzSupport.h"

#include <vector>

namespace {

void CheckFile(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = WriteFile(dir, name, bytes);
    const QStringList before = Snapshot(dir);

    C_EncryptNewPC1 engine;
    quint16 count = 0;
    int listSize = 0;
    const bool container = engine.QueryFile(path, &count, &listSize);
    FUZZ_CHECK(Snapshot(dir) == before);
    std::vector<char> list(size_t(container ? listSize : 64) + 8, '\x55');
    const int listCode = engine.GetPasswordList(path, list.data(), container ? listSize : 64);
    FUZZ_CHECK((listCode == ENCRYPT_OK) == container);
    if (container) {
        FUZZ_CHECK(listSize >= 2);
        for (size_t i = size_t(listSize); i < list.size(); ++i)
            FUZZ_CHECK(list[i] == '\x55');
    }
    FUZZ_CHECK(Snapshot(dir) == before);

    // Decipher with no password, a wrong one and (when there is one) a stored one.
    const QList<QByteArray> stored = engine.Passwords();
    std::vector<QByteArray> tries = {QByteArray(), QByteArrayLiteral("wrong")};
    if (container && !stored.isEmpty())
        tries.push_back(stored.last());
    for (const QByteArray& password : tries) {
        QString destination = dir.filePath(QStringLiteral("out.txt"));
        const int code = engine.DecryptFile(path, destination, password.isNull() ? nullptr : password.constData(),
                                            nullptr);
        FUZZ_CHECK(ReadFile(path) == bytes);
        if (code != ENCRYPT_OK) {
            FUZZ_CHECK(Snapshot(dir) == before);
            continue;
        }
        FUZZ_CHECK(container);
        FUZZ_CHECK(destination == dir.filePath(QStringLiteral("out.txt")));
        QFile::remove(destination);
        FUZZ_CHECK(Snapshot(dir) == before);
    }

    // Password edits on a copy: the original is never touched; a failed edit
    // leaves the copy as it was.
    const QString copy = WriteFile(dir, QStringLiteral("copy") + name.mid(name.lastIndexOf(u'.')), bytes);
    const QByteArray first = stored.isEmpty() ? QByteArray() : stored.first();
    const char* current = stored.isEmpty() ? nullptr : first.constData();
    const QStringList withCopy = Snapshot(dir);
    const int added = engine.AddPassword(copy, current, "fuzz-added");
    if (added != ENCRYPT_OK && !(added == ENCRYPT_SOURCE_ERROR && container && stored.isEmpty()))
        FUZZ_CHECK(Snapshot(dir) == withCopy);
    const QStringList afterAdd = Snapshot(dir);
    const int removed = engine.RemovePassword(copy, current, "fuzz-added");
    if (removed != ENCRYPT_OK)
        FUZZ_CHECK(Snapshot(dir) == afterAdd);
    FUZZ_CHECK(ReadFile(path) == bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QDir dir = FreshFolder();
    // The current format, and the older one that only "*.wif" files reach.
    CheckFile(dir, QStringLiteral("box.cfg"), bytes);
    FreshFolder();
    CheckFile(dir, QStringLiteral("box.wif"), bytes);
    return 0;
}
