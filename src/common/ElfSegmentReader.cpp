/*
 * Reads the program headers of an ELF image held in memory through libelf and turns its loadable
 * segments into chunks of address, file offset, size and segment number. ReadElfSegments collects
 * them in a local record and moves it to *records only after the last check, so a failure sets
 * *error and leaves *records as it was.
 */
#include "ElfSegmentReader.h"

#include <gelf.h>
#include <libelf.h>

#include <memory>

namespace {

struct ElfEnd
{
    void operator()(Elf* elf) const { elf_end(elf); }
};
using ElfHandle = std::unique_ptr<Elf, ElfEnd>;

bool LibelfReady()
{
    // libelf requires elf_version to be called before its other functions; the static makes that
    // happen once, on first use.
    static const bool ready = elf_version(EV_CURRENT) != EV_NONE;
    return ready;
}

QString LibelfError()
{
    // -1 asks for the text of the most recent libelf error.
    const char* text = elf_errmsg(-1);
    return QString::fromUtf8(text ? text : "unknown error");
}

}  // namespace

bool ReadElfSegments(const QByteArray& file, const QString& name, FirmwareRecords* records, QString* error)
{
    if (!LibelfReady())
    {
        *error = QStringLiteral("%1: the ELF library cannot be used: %2").arg(name, LibelfError());
        return false;
    }
    // Only the headers are read (no section data, no update), which libelf
    // copies out and converts on its side: the bytes stay as they are, so
    // a large file is not copied first.
    ElfHandle elf(elf_memory(const_cast<char*>(file.constData()), size_t(file.size())));
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF)
    {
        *error = QStringLiteral("%1: not a readable ELF file: %2").arg(name, LibelfError());
        return false;
    }
    size_t count = 0;
    if (elf_getphdrnum(elf.get(), &count) != 0)
    {
        *error = QStringLiteral("%1: the program headers cannot be read: %2").arg(name, LibelfError());
        return false;
    }
    FirmwareRecords read;
    read.unit = "segment";
    read.bytes = file;
    const quint64 fileSize = quint64(file.size());
    for (size_t i = 0; i < count; ++i)
    {
        GElf_Phdr header;
        if (gelf_getphdr(elf.get(), int(i), &header) == nullptr)
        {
            *error = QStringLiteral("%1: segment %2: the program header cannot be read: %3").arg(name).arg(i + 1).arg(LibelfError());
            return false;
        }
        // A segment without bytes in the file, such as zero-initialised memory, has nothing to
        // load.
        if (header.p_type != PT_LOAD || header.p_filesz == 0)
            continue;
        // Subtracting after the offset test avoids the wrap that p_offset + p_filesz could have.
        // In a file of 100 bytes, offset 80 with size 30 fails because 30 exceeds 20.
        if (header.p_offset > fileSize || header.p_filesz > fileSize - header.p_offset)
        {
            *error = QStringLiteral("%1: segment %2: its %3 bytes run past the end of the file, the file is truncated "
                                    "(address %4)")
                         .arg(name)
                         .arg(i + 1)
                         .arg(header.p_filesz)
                         .arg(FirmwareAddressText(header.p_paddr));
            return false;
        }
        // Makes sure the address just past the segment still fits in 64 bits, so adding address
        // and size cannot wrap.
        if (header.p_paddr > ~quint64(0) - header.p_filesz)
        {
            *error = QStringLiteral("%1: segment %2: its %3 bytes run past the end of the address space (address %4)")
                         .arg(name)
                         .arg(i + 1)
                         .arg(header.p_filesz)
                         .arg(FirmwareAddressText(header.p_paddr));
            return false;
        }
        // The casts lose nothing, since both values were checked against the file size. The number
        // is the 1-based place in the header table, counting skipped headers too, as in the
        // messages.
        read.chunks.push_back({header.p_paddr, qsizetype(header.p_offset), qsizetype(header.p_filesz), quint32(i + 1)});
    }
    // A file with no program headers at all also ends here.
    if (read.chunks.empty())
    {
        *error = QStringLiteral("%1: holds no loadable segment").arg(name);
        return false;
    }
    *records = std::move(read);
    return true;
}
