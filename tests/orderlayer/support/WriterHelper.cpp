// Writes one order with the order writer, for tests that kill it or run two
// at once: writer_helper <form path> <content folder> [lock wait ms].
// Exit 0: written; 3: locked out; 1: failed; 2: usage.

#include "OrderContentDir.h"
#include "OrderWriter.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    OrderContent content;
    if (!LoadContentDir(args.at(2), &content)) {
        QTextStream(stderr) << "cannot read the content folder " << args.at(2) << "\n";
        return 2;
    }
    OrderWriteOptions options;
    options.overwrite = true;
    if (args.size() > 3)
        options.lockWaitMs = args.at(3).toInt();
    const OrderWriteResult result = OrderWriter().Write(OrderPaths::ForForm(args.at(1)), content, options);
    if (result.status == OrderWriteStatus::Written)
        return 0;
    QTextStream(stderr) << result.error << "\n";
    return result.status == OrderWriteStatus::Locked ? 3 : 1;
}
