#pragma once
// The digest a chip property text carries, so that a damaged copy (one
// flipped bit of the enciphered file garbles the rest of its text) is told
// from a good one. It is a section of its own at the very start of the text:
//
//   [ChipPropertyDigest]
//   SHA256 = <64 hexadecimal digits of the SHA-256 of every byte after this line>
//
// Readers that do not know it skip it as a section nobody asks for. It comes
// first because the cipher feeds each plain byte into its key: damage spoils
// everything after it, so only a digest in front of the text survives it.

#include <QByteArray>
#include <QString>

class C_EncryptPC1;

enum class ChipDigestState {
    Absent,   // no digest section: an older file, taken as it is
    Matches,
    Mismatch  // a digest section whose line is broken or disagrees with the text
};

// True for the text of a chip property document: INI text with a section
// that lists the chips ("AvailableChips").
bool IsChipPropertyText(const QByteArray& text);

// The text with its digest section in front (after a byte-order mark), in
// place of one it already had; line ends follow the text's own.
QByteArray WithChipDigest(const QByteArray& text);

ChipDigestState CheckChipDigest(const QByteArray& text);

// Enciphers source into destination as engine.EncryptFile does; a chip
// property text is enciphered with its digest added, through a private copy
// of the same name so the container records the source's name. Returns the
// engine's code (ENCRYPT_SOURCE_ERROR, with *error set, when the private copy
// cannot be made).
int EncryptWithChipDigest(C_EncryptPC1& engine, const QString& source, const QString& destination,
                          const char* password, QString* error);
