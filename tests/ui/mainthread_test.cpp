// A program of its own: nothing of Qt's may have run in it before the test.
#include "qt/QtPlatform.h"

#include <QApplication>
#include <QObject>
#include <QPaintEvent>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <future>

namespace {

class PaintedWidget : public QWidget
{
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override { painted = true; }
};

// What the application's own event filters see (the start-up benchmark's end
// point and the scripted user are such filters).
class SeenByTheApplication : public QObject
{
public:
    bool sawPaint = false;

    bool eventFilter(QObject*, QEvent* event) override
    {
        sawPaint = sawPaint || event->type() == QEvent::Paint;
        return false;
    }
};

// The work beside touches Qt before this thread makes anything of Qt's, and
// is still running when this thread makes the application: the application
// is Qt's main one all the same, so its event filters see its windows.
TEST(ApplicationThread, WorkBesideTheApplicationCannotTakeQtsMainThread)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::promise<void> touched;
    std::promise<void> made;
    QThread* besideThread = nullptr;
    std::thread beside = StartBesideTheApplication([&] {
        QObject probe;
        besideThread = probe.thread();
        touched.set_value();
        made.get_future().wait();
    });
    touched.get_future().wait();
    int argc = 1;
    char name[] = "mainthread_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    made.set_value();
    beside.join();
    EXPECT_NE(besideThread, QThread::currentThread());
    SeenByTheApplication filter;
    app.installEventFilter(&filter);
    PaintedWidget window;
    window.resize(120, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.painted; }, 10000));
    EXPECT_TRUE(filter.sawPaint) << "the application's event filters miss the events of its own window";
}

} // namespace
