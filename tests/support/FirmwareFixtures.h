#pragma once

// Firmware files in the formats a build gives, made from raw images by
// binutils (objcopy, ld) and by hand where a test needs a damaged record.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs program with arguments to its end; true when it exits with 0.
// *output gets what it wrote, for the failure message.
inline bool RunFixtureTool(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// objcopy's output format names: "ihex", "srec", "elf32-i386", ...
// The raw file raw becomes out, its first byte at address.
inline bool ConvertRawImage(const QString& raw, const QString& out, const QString& format, quint64 address,
                            QString* output, const QStringList& extra = {})
{
    QStringList arguments{QStringLiteral("-I"), QStringLiteral("binary"), QStringLiteral("-O"), format};
    if (address != 0)
        arguments << QStringLiteral("--change-addresses") << QStringLiteral("0x%1").arg(address, 0, 16);
    arguments << extra << raw << out;
    return RunFixtureTool(QStringLiteral("objcopy"), arguments, output);
}

// An executable whose two loadable segments hold the raw files first and
// second at their addresses, linked by ld from objects objcopy makes.
inline bool MakeTwoSegmentElf(const QString& dir, const QString& first, quint64 firstAddress, const QString& second,
                              quint64 secondAddress, const QString& out, QString* output)
{
    const QString script = dir + QStringLiteral("/two.ld");
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("SECTIONS {\n  .first 0x%1 : { *(.first) }\n  .second 0x%2 : { *(.second) }\n}\n")
                   .arg(firstAddress, 0, 16)
                   .arg(secondAddress, 0, 16)
                   .toLatin1());
    file.close();
    auto object = [&](const QString& raw, const QString& section, const QString& object) {
        return RunFixtureTool(QStringLiteral("objcopy"),
                              {QStringLiteral("-I"), QStringLiteral("binary"), QStringLiteral("-O"),
                               QStringLiteral("elf32-i386"), QStringLiteral("-B"), QStringLiteral("i386"),
                               QStringLiteral("--rename-section"), QStringLiteral(".data=%1,alloc,load,contents").arg(section),
                               raw, object},
                              output);
    };
    const QString firstObject = dir + QStringLiteral("/first.o");
    const QString secondObject = dir + QStringLiteral("/second.o");
    return object(first, QStringLiteral(".first"), firstObject) && object(second, QStringLiteral(".second"), secondObject)
           && RunFixtureTool(QStringLiteral("ld"),
                             {QStringLiteral("-m"), QStringLiteral("elf_i386"), QStringLiteral("-T"), script,
                              QStringLiteral("-o"), out, firstObject, secondObject},
                             output);
}

// One Intel HEX record with its checksum: ":LLAAAATT<data>CC".
inline QByteArray IntelHexRecord(int type, quint16 address, const QByteArray& data)
{
    QByteArray record;
    record.append(char(data.size()));
    record.append(char(address >> 8));
    record.append(char(address & 0xFF));
    record.append(char(type));
    record.append(data);
    uchar sum = 0;
    for (char c : record)
        sum = uchar(sum + uchar(c));
    record.append(char(uchar(0x100 - sum)));
    return ':' + record.toHex().toUpper() + "\r\n";
}

inline QByteArray IntelHexEnd()
{
    return IntelHexRecord(1, 0, QByteArray());
}
