#include "protocol/ui/idle_time.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>

namespace {

QElapsedTimer& LastInput() {
    static QElapsedTimer t;
    return t;
}

class TInputWatcher : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            LastInput().restart();
            break;
        default:
            break;
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

// X11 headers last: their macros (KeyPress, Bool, ...) would break the Qt code above.
#if defined(QUORVEL_HAVE_XSS)
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {
constexpr qint64 kQueryReuseMs = 1000;

// The display of the xcb platform, or nullptr on any other platform.
Display* X11Display() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}
} // namespace
#endif

void WatchApplicationInput() {
    static TInputWatcher* watcher = nullptr;
    if (watcher || !QCoreApplication::instance())
        return;
    watcher = new TInputWatcher;
    watcher->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
    LastInput().start();
}

uint32_t DesktopIdleMs() {
#if defined(QUORVEL_HAVE_XSS)
    static int available = -1; // -1 unknown, 0 no, 1 yes
    if (Display* d = X11Display()) {
        if (available < 0) {
            int eventBase = 0, errorBase = 0;
            available = XScreenSaverQueryExtension(d, &eventBase, &errorBase) ? 1 : 0;
        }
        if (available == 1) {
            // A query is a round trip to the X server, and the idle step asks often; away works
            // in minutes, so one answer serves for a second, grown by the time since it came.
            static QElapsedTimer asked;
            static uint32_t answer = 0;
            if (asked.isValid() && asked.elapsed() < kQueryReuseMs)
                return answer + static_cast<uint32_t>(asked.elapsed());
            XScreenSaverInfo info{};
            if (XScreenSaverQueryInfo(d, DefaultRootWindow(d), &info)) {
                answer = static_cast<uint32_t>(info.idle);
                asked.start();
                return answer;
            }
        }
    }
#endif
    if (!LastInput().isValid())
        return 0;
    return static_cast<uint32_t>(LastInput().elapsed());
}
