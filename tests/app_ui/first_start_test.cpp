// The first start, without a settings file: one line in the server window says how to connect.
#include "app/client.h"
#include "display/ui/rich_output_view.h"
#include "main_window_fixture.h"
#include "text/text_codec.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns an empty string when the first window's view is of another type.
std::string ServerText(TMainWindow& form) {
    auto* view = dynamic_cast<TRichOutputView*>(form.Client().Windows().At(0).OutputView.get());
    if (!view)
        return {};
    view->Flush();
    return view->Text();
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++n;
    return n;
}

TEST(FirstStart, WithoutASettingsFileTheServerWindowSaysHowToConnect) {
    QTemporaryDir home;
    qputenv("QUORVEL_HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    {
        // The window must be built after both variables are set, and the inner scope destroys it
        // while the temporary home still exists.
        TMainWindow form;
        const std::string text = ServerText(form);
        EXPECT_EQ(Count(text, "File > Options > Connect"), 1) << text;
        // One line holds the whole hint.
        const size_t at = text.find("File > Options > Connect");
        ASSERT_NE(at, std::string::npos);
        // The line starts one past the newline before the hit, or at 0 when there is none. If no
        // newline follows, find gives npos and substr takes the rest of the text.
        const size_t start = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        const std::string line = text.substr(start, text.find('\n', at) - start);
        EXPECT_NE(line.find("\"+\""), std::string::npos) << line;
        EXPECT_NE(line.find("File > Connect"), std::string::npos) << line;
    }
    qunsetenv("QUORVEL_HOME");
}

TEST(FirstStart, WithASettingsFileNothingIsSaid) {
    MainWindowHome w;
    EXPECT_EQ(ServerText(*w.form).find("File > Options > Connect"), std::string::npos);
}

} // namespace
