#pragma once
// An order's three files made in memory: the form (rendered from the
// family's template with its trailer, or VX36's fixed layout), the images
// under the names the archive holds them, and the read-me.

#include "ArchiveMemberName.h"
#include "FamilyDescription.h"
#include "FirmwareFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct Order;

struct ArchiveImage
{
    QString name;        // member name in the archive
    QString sourcePath;  // the user's file (its modification time is kept)
    QByteArray bytes;    // exactly what the archive holds
    FirmwareFormat sourceFormat = FirmwareFormat::Raw;  // what the user's file held
};

struct OrderContent
{
    QByteArray form;
    QByteArray readme;
    QList<ArchiveImage> images;  // in archive order; empty: no archive (a configuration-only run)
};

// The file name an image of a template family is archived under, before
// UniqueArchiveName: the source file's name, with ".bin" added to a
// converted file's.
QString ArchivedFileName(const QString& sourcePath, FirmwareFormat sourceFormat);

// The member name of an image in the archive of a family whose form is its
// own layout (VX36), which names the images after the form: "<form>.bin"
// for the APROM, "<form>_SPIFlash.bin" for the SPI flash; empty for others.
QString FormNamedMember(const QString& formPath, OrderImage image);

// The images under their archive names: the template families keep each
// file's name by UniqueArchiveName, in the family's archive order; VX36
// names them "<form>.bin" and "<form>_SPIFlash.bin". Only images that hold
// data are archived.
QList<ArchiveImage> ArchiveImages(const Order& order);

// The "ChipConfig" value table of a template family's form: the shared keys
// (with each image's member name in the archive), then the family's own.
FormValueList TemplateFormValues(const Order& order);

// The form alone; false with *error as ComposeOrder.
bool ComposeForm(const Order& order, QByteArray* form, QString* error);

// The archive's images and the read-me; the form left empty.
OrderContent ComposeFiles(const Order& order);

// All three files. False with *error (the message the front ends show) when
// the form cannot be made: no engine, no template, a render failure.
bool ComposeOrder(const Order& order, OrderContent* content, QString* error);
