// The receive side's file writer: pieces reach the file in order at their positions, what was
// handed over is in the file once drained or destroyed, and a failed write is reported.
#include "transfer/file_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

std::vector<char> Piece(const std::string& text, size_t capacity) {
    std::vector<char> buffer(capacity);
    std::copy(text.begin(), text.end(), buffer.begin());
    return buffer;
}

} // namespace

TEST(FileWriter, PiecesLandInOrderFromTheStartPositionAndDrainWaitsForThem) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.bin");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0123456789");
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    std::atomic<int64_t> written{0};
    {
        TFileWriter writer(fd, 4, 16, written);
        std::vector<char> buffer = Piece("abc", 16);
        ASSERT_TRUE(writer.Put(buffer, 3));
        EXPECT_EQ(buffer.size(), 16u); // another buffer of the same capacity to fill
        buffer = Piece("defgh", 16);
        ASSERT_TRUE(writer.Put(buffer, 5));
        ASSERT_TRUE(writer.Drain());
        EXPECT_EQ(written.load(), 12);
        buffer = Piece("ij", 16);
        ASSERT_TRUE(writer.Put(buffer, 2)); // written by the destructor at the latest
    }
    EXPECT_EQ(written.load(), 14);
    ::close(fd);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("0123abcdefghij"));
}

TEST(FileWriter, AFailedWriteIsReportedAndNothingMoreIsTaken) {
    const int fd = ::open("/dev/full", O_WRONLY);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full";
    std::atomic<int64_t> written{0};
    TFileWriter writer(fd, 0, 8, written);
    std::vector<char> buffer = Piece("abcd", 8);
    EXPECT_TRUE(writer.Put(buffer, 4)); // taken; the write fails on the writer's thread
    EXPECT_FALSE(writer.Drain());
    EXPECT_TRUE(writer.Failed());
    buffer = Piece("efgh", 8);
    EXPECT_FALSE(writer.Put(buffer, 4));
    EXPECT_EQ(written.load(), 0);
    ::close(fd);
}
