#pragma once
// A finished order read back for a re-order: it must verify, and its images
// are the bytes its archive holds, never whatever file now stands at the
// paths its form states. Each image is copied out of the archive into a
// private folder that lives as long as this object, with the name, mode and
// modification time the archive stores, so that an unchanged image packs to
// the same member again; the form of the new order states the path the
// previous order stated for it. The folder keeps an index of those paths,
// so that a module with its own copy of this layer (the wizard library)
// states them as well.

#include "FamilyDescription.h"
#include "OrderVerify.h"

#include <QString>

#include <memory>

class QTemporaryDir;

class PreviousOrder
{
public:
    PreviousOrder();
    ~PreviousOrder();
    PreviousOrder(const PreviousOrder&) = delete;
    PreviousOrder& operator=(const PreviousOrder&) = delete;

    // Verifies the order of formPath and copies its images out. False with
    // *error when it does not verify (the checks that failed, one a line) or
    // its images cannot be copied; Verdict() then holds verify's report.
    bool Open(const QString& formPath, QString* error);

    const OrderVerdict& Verdict() const { return m_verdict; }
    // The private copy of the previous order's image for a memory; empty
    // where it had none.
    QString ImageFile(OrderImage image) const { return m_files[int(image)]; }

private:
    bool CopyImages(QString* error);

    OrderVerdict m_verdict;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_files[kOrderImageCount];
};

// The path a form states for an image file: for a private copy of a
// previous order's image, the path that order stated; else the path itself.
QString StatedImagePath(const QString& path);

// The checks of a verdict that failed, "check: text" one a line.
QString FailedChecksText(const OrderVerdict& verdict);
