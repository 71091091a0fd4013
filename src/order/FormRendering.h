#pragma once
// A template family's form made in memory: the template taken out of
// "FormTempl.info" (once per process, then kept in the user's private
// cache), rendered by the ZyCodeGen engine with the value table
// "ChipConfig", and closed with the trailer line
// "\r\nEncoding:UTF-8|Version:<v>|Check:<CRC-32 of the body, %08X>".

#include "FamilyDescription.h"

#include <QByteArray>
#include <QString>

#include <memory>

// False with *error, the message the dialogs show for the failure ("Fail to
// create code gen engine.", "Cannot find template file archive: ...", the
// engine's own text), when the form cannot be made; nothing is written
// anywhere but a private temporary folder, which is gone on return.
bool RenderTemplateForm(const QString& templateName, const FormValueList& values, QByteArray* form,
                        QString* error);

// What rendering templateName needs before its values are known, made ready
// on whatever thread calls it: the engine module loaded (it stays loaded
// while the returned value lives, so that the render's own load finds it)
// and the template read from the user's private cache. Nothing is reported
// or taken out of the archive here: the render does both as it always did.
std::shared_ptr<void> PrepareTemplateForm(const QString& templateName);

// The template templateName exactly as "FormTempl.info" beside the library
// stores it, taken out by the archiver through a pipe (the password goes on
// its standard input). False with *error (already logged under
// "ConfigurationDlgBase") when the archive or the archiver is missing, the
// archiver fails or the archive has no such template. Not cached.
bool ExtractFormTemplate(const QString& templateName, QByteArray* text, QString* error);

// "\r\nEncoding:UTF-8|Version:<v>|Check:<crc, %08X>": the line that closes a
// form whose body has the CRC-32 crc; v is the library's Kestra.ini version.
QByteArray FormTrailer(quint32 crc);
