#pragma once
// The log's record of an order written: one INFO line naming each file put in
// place with its SHA-256, and the order's words, so that what was sent can be
// matched to a run long after the dialog is gone.

#include <QString>

struct Order;
struct OrderContent;

// "Order written: chip=<chip> form="<path>" sha256=<hex> archive="<path>"
// sha256=<hex> readme="<path>" sha256=<hex> words=0x<8 hex>,0x<8 hex>".
// The form and the read-me are hashed as content holds them (what was
// written); the archive, made by the archiver, is read back from its place
// ("sha256=unreadable" when it cannot be). A configuration-only order has no
// archive and no read-me and names neither.
QString OrderWrittenMessage(const Order& order, const OrderContent& content);

// Writes OrderWrittenMessage to the module's log at INFO. The front ends call
// it once OrderWriter::Write has returned Written.
void LogOrderWritten(const Order& order, const OrderContent& content);
