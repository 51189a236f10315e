// The receive thread on its own: a file that cannot take a piece stops the transfer and is
// reported as a failure, not as progress.
#include "support/dcc_peers.h"
#include "transfer/dcc_reader.h"

#include <QObject>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

TEST(DccReader, AFailedWriteEndsTheThreadAndIsReportedAsAFailure) {
    const int file = ::open("/dev/full", O_WRONLY);
    if (file < 0)
        GTEST_SKIP() << "no /dev/full";
    std::atomic<bool> release{false};
    TScriptedSender sender([&](int fd) {
        WriteAllTo(fd, std::string(1000, 'x'));
        while (!release && !ClosedWithin(fd, 5)) {
        }
    });
    const int fd = ConnectWithTimeout("127.0.0.1", sender.Port(), 2000);
    ASSERT_GE(fd, 0);
    QObject context;
    std::vector<std::pair<int64_t, bool>> told;
    bool ended = false;
    TDccReader reader(
        fd, file, 0, 5000, &context,
        [&](int64_t received, bool failed) { told.emplace_back(received, failed); }, [&] { ended = true; });
    reader.start();
    ASSERT_TRUE(WaitFor([&] { return !told.empty(); }));
    EXPECT_TRUE(reader.wait(2000));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_pair(int64_t{0}, true));
    EXPECT_FALSE(ended);
    release = true;
    ::close(fd);
    ::close(file);
}
