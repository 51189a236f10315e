#pragma once
// The real main window with a recording line sink, connected, its input line focused.
#include "app/client.h"
#include "app/ui/main_window.h"
#include "input/command_processor.h"
#include "protocol/server_link.h"
#include "text/text_codec.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Runs action once the next modal window is up, with that window; gives up after 5 s or when
// context (the test's main window) goes away, so no later test sees a stale action.
inline void WhenModal(QObject* context, std::function<void(QWidget*)> action) {
    auto start = std::make_shared<QElapsedTimer>();
    start->start();
    auto poll = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> weak = poll;
    *poll = [action, start, weak, context] {
        auto self = weak.lock();
        if (!self)
            return;
        if (QWidget* w = QApplication::activeModalWidget()) {
            action(w);
            return;
        }
        if (start->elapsed() < 5000)
            QTimer::singleShot(10, context, [self] { (*self)(); });
    };
    QTimer::singleShot(0, context, [poll] { (*poll)(); });
}

class InputUiTest : public ::testing::Test {
protected:
    InputUiTest() {
        // The window loads and saves its settings file in the client's home: a fresh one per test.
        qputenv("QUORVEL_HOME", home.path().toUtf8());
        form = std::make_unique<TMainWindow>();
        // Answers the dispatcher gives to the echo of one's own CTCP requests are kept apart.
        Client().Link().SetTestSink([this, client = &Client()](const std::string& line) {
            const std::string ownAnswer = "NOTICE " + client->Settings().Nickname + " :\x01";
            (line.rfind(ownAnswer, 0) == 0 ? EchoAnswers : Sent).push_back(line);
            return true;
        });
        Client().State().Connected = true;
        Client().State().CtcpPingCookie = "123456789";
        Client().Commands().QuitWaitMs = 20;
        form->show();
        QApplication::setActiveWindow(form.get());
        Input()->setFocus();
        QApplication::processEvents();
    }

    ~InputUiTest() override {
        form.reset();
        qunsetenv("QUORVEL_HOME");
    }

    TClient& Client() { return form->Client(); }
    QPlainTextEdit* Input() { return form->InputLine(); }
    std::string InputText() { return FromQt(Input()->toPlainText()); }
    void SetInput(const std::string& text, int caret = -1) {
        Input()->setPlainText(ToQt(text));
        QTextCursor c = Input()->textCursor();
        c.setPosition(caret < 0 ? static_cast<int>(text.size()) : caret);
        Input()->setTextCursor(c);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(Input(), key, mods);
    }
    void WhenModal(std::function<void(QWidget*)> action) { ::WhenModal(form.get(), std::move(action)); }

    QTemporaryDir home;
    // Before the window: its shutdown still writes to the sink.
    std::vector<std::string> Sent;
    std::vector<std::string> EchoAnswers;
    std::unique_ptr<TMainWindow> form;
};
