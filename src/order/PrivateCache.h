#pragma once
// A per-user store of what a process would otherwise take out again (the
// deciphered form templates), in $XDG_CACHE_HOME/kestradesk. Each entry is
// named by the SHA-256 of the file it was taken from, so a changed source is
// never served stale, and carries the SHA-256 of its own content, so a
// changed entry is ignored. The folder must be a real folder of this user's
// that no one else can enter; otherwise the store is not used at all.

#include <QByteArray>
#include <QString>

class PrivateCache
{
public:
    // The store in folder; the folder is made (0700) when it is missing.
    explicit PrivateCache(const QString& folder);

    // $XDG_CACHE_HOME/kestradesk, or ~/.cache/kestradesk.
    static PrivateCache ForUser();

    // The content kept for name taken from source; false when there is none,
    // the source has changed, or the entry does not match its own digest.
    bool Find(const QString& source, const QString& name, QByteArray* content) const;

    // Keeps content for name taken from source, written whole (0600); false
    // with *error when the store cannot be used or the write fails.
    bool Keep(const QString& source, const QString& name, const QByteArray& content, QString* error) const;

private:
    bool UsableFolder(QString* error) const;
    bool EntryPath(const QString& source, const QString& name, QString* path) const;

    QString m_folder;
};
