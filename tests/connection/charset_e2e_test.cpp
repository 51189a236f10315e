// Wire encodings end to end: the client on a real ngircd with a raw socket as the other side, so
// the test sees exactly the bytes that went over the wire and chooses exactly the bytes that come
// back.
#include "config/charset.h"
#include "connection_fixture.h"
#include "display/output_pipeline.h"
#include "support/ngircd_peer.h"

#include <QTcpSocket>
#include <gtest/gtest.h>
#include <iconv.h>

#include <vector>

namespace {

// héllo wörld — ✓ привет 😀 你好
const std::string kAccents = "h\xc3\xa9llo w\xc3\xb6rld";
const std::string kDash = "\xe2\x80\x94";
const std::string kCheck = "\xe2\x9c\x93";
const std::string kPrivet = "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82";
const std::string kEmoji = "\xf0\x9f\x98\x80";
const std::string kCjk = "\xe4\xbd\xa0\xe5\xa5\xbd";
const std::string kMixed = kAccents + " " + kDash + " " + kCheck + " " + kPrivet + " " + kEmoji + " " + kCjk;

// iconv's bytes of a UTF-8 text in a code page.
std::string Iconv(const char* to, const std::string& utf8) {
    iconv_t cd = iconv_open(to, "UTF-8");
    std::string in = utf8, out(utf8.size() * 4 + 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    out.resize(out.size() - ol);
    return out;
}

// A bare IRC client on a socket: registers, joins, and keeps every line it receives as bytes.
class RawPeer {
public:
    bool Start(int port, const std::string& nick) {
        m_socket.connectToHost("127.0.0.1", static_cast<quint16>(port));
        if (!m_socket.waitForConnected(5000))
            return false;
        Send("NICK " + nick);
        Send("USER " + nick + " 0 * :raw peer");
        return WaitLine(" 001 ");
    }
    void Send(const std::string& bytes) {
        std::string line = bytes + "\r\n";
        m_socket.write(line.data(), static_cast<qint64>(line.size()));
        m_socket.flush();
    }
    // The first line received (from now or earlier, not yet taken) holding part.
    bool WaitLine(const std::string& part, std::string* found = nullptr) {
        return WaitFor([&] {
            Read();
            for (size_t i = m_taken; i < m_lines.size(); ++i)
                if (m_lines[i].find(part) != std::string::npos) {
                    if (found)
                        *found = m_lines[i];
                    m_taken = i + 1;
                    return true;
                }
            return false;
        });
    }

private:
    void Read() {
        QByteArray data = m_socket.readAll();
        m_buffer.append(data.constData(), static_cast<size_t>(data.size()));
        for (size_t nl; (nl = m_buffer.find('\n')) != std::string::npos;) {
            std::string line = m_buffer.substr(0, nl);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            m_buffer.erase(0, nl + 1);
            if (line.rfind("PING ", 0) == 0)
                Send("PONG " + line.substr(5));
            m_lines.push_back(std::move(line));
        }
    }

    QTcpSocket m_socket;
    std::string m_buffer;
    std::vector<std::string> m_lines;
    size_t m_taken = 0;
};

struct Pair {
    NgircdPeer server;
    NetClient ann;
    RawPeer bob;

    bool Start(const std::string& channel = "#t") {
        if (!server.Start())
            return false;
        ann.SetServer("127.0.0.1:" + std::to_string(server.Port()));
        ann.client.Link().Connect1Click();
        if (!ann.WaitShows("Welcome") || !bob.Start(server.Port(), "bob"))
            return false;
        bob.Send("JOIN " + channel);
        if (!bob.WaitLine(" JOIN "))
            return false;
        Send("JOIN " + channel);
        return bob.WaitLine(":ann!");
    }
    void Send(const std::string& line) {
        ann.client.Output().SendLine(*ann.client.Windows().At(0).OutputView, line);
    }
    std::string Window(const std::string& name) {
        int i = ann.client.Windows().Find(name);
        return i < 0 ? std::string() : ann.client.Windows().At(i).OutputView->Text();
    }
    bool WaitWindowHas(const std::string& name, const std::string& part) {
        return WaitFor([&] { return Window(name).find(part) != std::string::npos; });
    }
};

struct EncodingCase {
    int encoding;
    std::string wire; // what the mixed line puts after "PRIVMSG #t :"
    std::string back; // what those bytes, sent back, show as
};

std::vector<EncodingCase> Cases() {
    // Characters a code page lacks go out as "?"; the em dash follows each table's rule.
    auto lossy = [](const char* page, const std::string& dash) {
        return "h?llo w?rld " + dash + " ? " + Iconv(page, kPrivet) + " ? ??";
    };
    auto shown = [](const std::string& dash) { return "h?llo w?rld " + dash + " ? " + kPrivet + " ? ??"; };
    return {
        {0, kMixed, kMixed},
        {1, lossy("CP866", "-"), shown("-")},
        {2, lossy("KOI8-R", "\x97"), shown(kDash)},
        {3, lossy("MACCYRILLIC", "\x97"), shown("\xd0\xa7")}, // MAC reads its own 97 as a letter
        {4, lossy("ISO-8859-5", "\x97"), shown(kDash)},
        {5, kMixed, kMixed},
        {6, lossy("CP1251", "\x97"), shown(kDash)},
    };
}

} // namespace

// Each encoding both ways with one line of accents, Cyrillic, a symbol, an emoji and CJK.
TEST(CharsetEndToEnd, EachEncodingBothWays) {
    Pair p;
    ASSERT_TRUE(p.Start()) << p.ann.ServerText();
    for (const auto& c : Cases()) {
        SCOPED_TRACE(kEncodingNames[static_cast<size_t>(c.encoding)]);
        p.ann.client.Settings().Encoding = c.encoding;
        std::string got;
        p.Send("PRIVMSG #t :" + kMixed);
        ASSERT_TRUE(p.bob.WaitLine("PRIVMSG #t :", &got));
        EXPECT_EQ(got.substr(got.find(" :") + 2), c.wire);
        const std::string tag = " [" + std::to_string(c.encoding) + "]";
        p.bob.Send("PRIVMSG #t :" + c.wire + tag);
        EXPECT_TRUE(p.WaitWindowHas("#t", "<bob> " + c.back + tag)) << p.Window("#t");
    }
}

// Under the default encoding a Windows-1251 line from an old client is still legible, and lines
// that are neither (a cut-off sequence) are shown, not dropped.
TEST(CharsetEndToEnd, Cp1251LineUnderTheDefaultEncoding) {
    Pair p;
    ASSERT_TRUE(p.Start()) << p.ann.ServerText();
    ASSERT_EQ(p.ann.client.Settings().Encoding, 0);
    p.bob.Send("PRIVMSG #t :old " + Iconv("CP1251", kPrivet));
    EXPECT_TRUE(p.WaitWindowHas("#t", "<bob> old " + kPrivet)) << p.Window("#t");
    p.bob.Send("PRIVMSG #t :cut \xd0");
    EXPECT_TRUE(p.WaitWindowHas("#t", "<bob> cut \xd0\xa0")) << p.Window("#t");
    p.bob.Send("PRIVMSG #t :new " + kMixed);
    EXPECT_TRUE(p.WaitWindowHas("#t", "<bob> new " + kMixed)) << p.Window("#t");
}

// Lines written straight to the connection (here the registration) carry the client's UTF-8.
TEST(CharsetEndToEnd, RegistrationLinesAreUtf8) {
    NgircdPeer server;
    ASSERT_TRUE(server.Start());
    NetClient ann;
    ann.SetServer("127.0.0.1:" + std::to_string(server.Port()));
    ann.client.Settings().RealName = "J\xc3\xbcrgen " + kPrivet;
    ann.client.Settings().Encoding = 6; // would turn converted lines into Windows-1251
    ann.client.Link().Connect1Click();
    ASSERT_TRUE(ann.WaitShows("Welcome"));
    RawPeer bob;
    ASSERT_TRUE(bob.Start(server.Port(), "bob"));
    bob.Send("WHOIS ann");
    EXPECT_TRUE(bob.WaitLine(" :J\xc3\xbcrgen " + kPrivet));
}
