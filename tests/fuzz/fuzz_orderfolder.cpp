// `verify` on a whole received order: a form, its archive and its read-me.
//
// The input is the three files one after another, each cut from the next by
// kPartMark: form, archive, read-me. A part that is missing leaves its file
// out of the folder, so an order without its archive or read-me is tried as
// well. The files are "order.frm", "order.7z" and "order_Readme.txt", the
// names the form's own read-me gives.
//
// Verify must answer (any verdict) with an exit code that fits its
// findings, without changing the folder it reads, and without leaving
// anything in the temporary folder: every extraction is gone afterwards.

#include "FuzzSupport.h"
#include "ModuleInfo.h"
#include "OrderVerify.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>

namespace {

const QByteArray kPartMark = QByteArrayLiteral("\0--8<--\0");

// A temporary folder of this process's own, so that what an extraction
// leaves behind is seen; FreshFolder's folder is its only entry.
QDir PrivateTemp()
{
    static const QString path = [] {
        SetModuleFolderForTesting(QStringLiteral(KESTRA_MODULE_DIR));
        QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/kestra-fuzz-tmp-XXXXXX";
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        FUZZ_CHECK(setenv("TMPDIR", pattern.constData(), 1) == 0);
        FUZZ_CHECK(QDir::tempPath() == QString::fromLocal8Bit(pattern));
        return QString::fromLocal8Bit(pattern);
    }();
    return QDir(path);
}

QStringList TempEntries()
{
    return PrivateTemp().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// form, archive, read-me: up to three parts, the last one keeping any
// further marks.
QList<QByteArray> SplitParts(const QByteArray& bytes)
{
    QList<QByteArray> parts;
    qsizetype at = 0;
    while (parts.size() < 2) {
        const qsizetype mark = bytes.indexOf(kPartMark, at);
        if (mark < 0)
            break;
        parts.append(bytes.mid(at, mark - at));
        at = mark + kPartMark.size();
    }
    parts.append(bytes.mid(at));
    return parts;
}

void CheckVerdict(const OrderVerdict& verdict)
{
    const bool failed = std::any_of(verdict.findings.begin(), verdict.findings.end(),
                                    [](const OrderFinding& f) { return f.result == OrderFinding::Failed; });
    FUZZ_CHECK(verdict.nExit == 0 || verdict.nExit == 1 || verdict.nExit == 2);
    FUZZ_CHECK((verdict.nExit == 2) == (verdict.form.kind == OrderForm::NotAnOrder));
    FUZZ_CHECK((verdict.nExit == 0) == !failed);
    for (const OrderFinding& finding : verdict.findings)
        FUZZ_CHECK(!finding.strCheck.isEmpty() && !finding.strText.isEmpty());
    if (verdict.nExit == 0) {
        FUZZ_CHECK(verdict.form.bValuesRead);
        FUZZ_CHECK(verdict.members.size() == verdict.form.images.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    PrivateTemp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = SplitParts(bytes);
    const QDir folder = FreshFolder();
    const QString form = WriteFile(folder, QStringLiteral("order.frm"), parts.at(0));
    if (parts.size() > 1)
        WriteFile(folder, QStringLiteral("order.7z"), parts.at(1));
    if (parts.size() > 2)
        WriteFile(folder, QStringLiteral("order_Readme.txt"), parts.at(2));
    const QStringList before = Snapshot(folder);
    const QStringList tempBefore = TempEntries();

    CheckVerdict(VerifyOrder(form));

    FUZZ_CHECK(Snapshot(folder) == before);
    FUZZ_CHECK(TempEntries() == tempBefore);
    return 0;
}
