#pragma once
// Puts an order's three files in place as one. While it runs it holds a lock
// beside the form; it stages the images and packs them into a private
// staging folder beside the form ("<folder>/.kp-<form name>-XXXXXX"), writes
// the form and the read-me there, syncs, and only then renames the three
// into place. Before the renames the staging folder is marked complete, so
// that a run killed among the renames is finished by the next write in that
// folder, and an incomplete one is removed: afterwards either the whole new
// order stands or the old one is still whole. Nothing is called "saved"
// before Write returns true.

#include "OrderContent.h"
#include "OrderPaths.h"

#include <QString>
#include <functional>

struct OrderWriteOptions
{
    bool overwrite = false;   // an existing archive may be replaced (the front ends ask first)
    int lockWaitMs = 10000;   // how long to wait for another write of the same form
};

enum class OrderWriteStatus
{
    Written,
    Exists,        // the archive is there and overwrite was not given; nothing changed
    Locked,        // another write of this form holds the lock past the wait
    Failed,        // a step failed; the old order (if any) is whole, nothing of the new one is left.
                   // Only a rename failing once another is done differs: the complete staging
                   // folder then stays, and the next write in the folder finishes the new order.
};

struct OrderWriteResult
{
    OrderWriteStatus status = OrderWriteStatus::Failed;
    QString error;   // why, for Exists, Locked and Failed
};

// The steps of a write, for tests that stop the writer after each.
enum class OrderWriteStep
{
    Locked,
    StagingMade,
    // The form and the read-me are written while the archiver packs.
    FormWritten,
    ReadmeWritten,
    Packed,
    Synced,
    MarkedComplete,
    ArchivePlaced,
    FormPlaced,
    ReadmePlaced,
};

class OrderWriter
{
public:
    OrderWriteResult Write(const OrderPaths& paths, const OrderContent& content, const OrderWriteOptions& options);

    // Removes what a killed write left in the folder of paths: an incomplete
    // staging folder goes, a complete one is put in place. Write does this
    // first; exposed for tests.
    static void Recover(const OrderPaths& paths);

    // Tests: called after each step; returning false stops the write there,
    // as a kill would (nothing is cleaned up, the lock file stays); Write then
    // gives Failed. Packed is reported without images too, ArchivePlaced and
    // ReadmePlaced only for an archive and a read-me that are written.
    std::function<bool(OrderWriteStep)> afterStep;
    // Called once the archiver has ended and the three files are staged,
    // before they are synced and put in place: a caller that makes orders
    // one after another may start on the next one then.
    std::function<void()> afterPack;

    // When set, the form is made by this while the archiver packs (its
    // template taken out meanwhile) instead of taken from the content's
    // form; false with *error fails the write with that error, before a
    // pack that failed too, and nothing of the new order is left.
    std::function<bool(QByteArray* form, QString* error)> formWhilePacking;
};
