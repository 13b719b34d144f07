// LZCopy on a worker thread: the same result as LZCopy, progress while it runs, and a stop that changes nothing.
#include "platform/lz/LzCopyJob.h"

#include "platform/lz/LzExpand.h"

#include "tests/platform/lz/LzMachine.h"

#include <chrono>
#include <memory>

namespace platform::lz::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LzCopyJobTest : public LzMachine {
protected:
    // A failed open is reported but does not end the test: the negative handle is still returned.
    static int Open(const std::string& path, std::uint16_t style) {
        OFSTRUCT of;
        const int handle = LZOpenFileA(path, &of, style);
        EXPECT_GE(handle, 0) << path << " error " << of.nErrCode;
        return handle;
    }

    // Waits until the job has written at least bytes (or 30 s have passed).
    static bool WaitForProgress(const LzCopyJob& job, std::uint64_t bytes) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (job.BytesWritten() < bytes && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        // The counter is read again because the loop may have ended at the deadline instead of at
        // the goal.
        return job.BytesWritten() >= bytes;
    }

    // An SZDD file of 1 GiB that takes many seconds to expand: literals, then zeros, which
    // are matches of three bytes each.
    static void WriteLongSzdd(const fs::path& path) {
        // The 8192 groups expand to 64 KiB of literals. In the zero tail a flag byte 0 announces
        // eight matches, each two zero bytes (position 0, length 0 + 3), so 17 bytes of file give
        // 24 bytes of output.
        std::string head = SzddHeader(1u << 30);
        for (int i = 0; i < 8192; ++i)
            head +=
                "\xFF"
                "literals";
        WriteLongFile(path, head, 1u << 30);
    }
};

TEST_F(LzCopyJobTest, FinishesWithTheResultOfLZCopy) {
    const std::string content = RandomBytes(6 * 1024 * 1024, 5);
    WriteHostFile(D("big.dl_"), LiteralSzdd(content));
    // The odd 17 bytes make the size 3145745, no multiple of a round block size, so a last partial
    // block has to be copied and counted too.
    WriteHostFile(D("plain.dat"), content.substr(0, 3 * 1024 * 1024 + 17));

    // The synchronous copy is the reference for the job. The source is closed afterwards and
    // opened anew below, since a second copy from one handle would go on where the first ended.
    const int source = Open("D:\\big.dl_", OF_READ);
    const int expected = Open("C:\\sync.dll", OF_CREATE);
    const std::int32_t syncResult = LZCopy(source, expected);
    LZClose(source);
    LZClose(expected);
    EXPECT_EQ(syncResult, static_cast<std::int32_t>(content.size()));

    struct Case {
        const char* source;
        const char* destination;
        std::size_t size;
    };
    for (const Case& c : {Case{"D:\\big.dl_", "C:\\async.dll", content.size()},
                          Case{"D:\\plain.dat", "C:\\plain.dat", 3 * 1024 * 1024 + 17}}) {
        const int from = Open(c.source, OF_READ);
        const int to = Open(c.destination, OF_CREATE);
        LzCopyJob job(from, to);
        std::uint64_t seen = 0;
        bool monotonic = true;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        // The 1 ms wait doubles as the polling interval; the deadline keeps a job that hangs from
        // hanging the test.
        while (!job.WaitFor(1ms) && std::chrono::steady_clock::now() < deadline) {
            monotonic = monotonic && job.BytesWritten() >= seen;
            seen = job.BytesWritten();
        }
        // An unfinished job also has a result, 0, so the numbers below mean something only once
        // this holds.
        ASSERT_TRUE(job.WaitFor(0ms)) << c.source;
        EXPECT_TRUE(monotonic);
        EXPECT_EQ(job.Result(), static_cast<std::int32_t>(c.size)) << c.source;
        EXPECT_EQ(job.BytesWritten(), c.size);
        LZClose(from);
        LZClose(to);
    }
    // The files are in place because both destinations were closed in the loop. Comparing inside
    // EXPECT_TRUE keeps a mismatch from printing megabytes.
    EXPECT_TRUE(ReadHostFile(C("async.dll")) == content);
    EXPECT_TRUE(ReadHostFile(C("async.dll")) == ReadHostFile(C("sync.dll")));
    EXPECT_TRUE(ReadHostFile(C("plain.dat")) == ReadHostFile(D("plain.dat")));
}

TEST_F(LzCopyJobTest, FailuresAreItsResult) {
    WriteHostFile(D("bad.tx_"), SzddHeader(10, 'Q') +
                                    "\xFF"
                                    "12345678");
    WriteHostFile(C("dest.txt"), "old");
    const int source = Open("D:\\bad.tx_", OF_READ);
    const int destination = Open("C:\\dest.txt", OF_CREATE);
    {
        // The block ends this job before the next one is given the same destination.
        LzCopyJob job(source, destination);
        ASSERT_TRUE(job.WaitFor(30s));
        EXPECT_EQ(job.Result(), LZERROR_UNKNOWNALG);
    }
    {
        // The destination has already been through a failed copy, yet the error is that of the
        // source: the source handle is judged first.
        LzCopyJob job(9999, destination);
        ASSERT_TRUE(job.WaitFor(30s));
        EXPECT_EQ(job.Result(), LZERROR_BADINHANDLE);
    }
    LZClose(source);
    LZClose(destination);
    EXPECT_EQ(ReadHostFile(C("dest.txt")), "old");
}

TEST_F(LzCopyJobTest, DestroyingAnUnfinishedJobLeavesTheDestination) {
    WriteHostFile(C("dest.txt"), "old");
    WriteLongSzdd(D("feed.xx_"));
    const int source = Open("D:\\feed.xx_", OF_READ);
    const int destination = Open("C:\\dest.txt", OF_CREATE);
    // Held by pointer so that the test can destroy the job at a chosen moment, in mid-copy.
    auto job = std::make_unique<LzCopyJob>(source, destination);
    // 3 MiB is well past the 64 KiB of literals, so the job is stopped while it expands matches.
    ASSERT_TRUE(WaitForProgress(*job, 3 * 1024 * 1024));
    EXPECT_FALSE(job->WaitFor(10ms));
    EXPECT_EQ(job->Result(), 0);
    const auto start = std::chrono::steady_clock::now();
    job.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the stop waits for the whole file";
    // Both handles are still open here, so it is the job's end that removes the temporary file,
    // not LZClose.
    EXPECT_TRUE(HiddenNames(C()).empty()) << "the temporary file goes with the job";
    LZClose(source);
    LZClose(destination);
    EXPECT_EQ(ReadHostFile(C("dest.txt")), "old");
    EXPECT_TRUE(HiddenNames(C()).empty());
}

TEST_F(LzCopyJobTest, ClosingAHandleStopsTheJob) {
    WriteHostFile(C("dest.txt"), "old");
    WriteLongSzdd(D("feed.xx_"));
    const int source = Open("D:\\feed.xx_", OF_READ);
    const int destination = Open("C:\\dest.txt", OF_CREATE);
    LzCopyJob job(source, destination);
    // Waiting for output first makes sure the close hits a running copy, not a job that has yet to
    // look at its handles.
    ASSERT_TRUE(WaitForProgress(job, 1024 * 1024));
    LZClose(destination);
    ASSERT_TRUE(job.WaitFor(5s));
    // The error names the side that was closed: the destination here, the source in the second
    // half.
    EXPECT_EQ(job.Result(), LZERROR_BADOUTHANDLE);
    EXPECT_TRUE(HiddenNames(C()).empty());
    EXPECT_EQ(ReadHostFile(C("dest.txt")), "old");

    // The source stays open and usable; its copy is under way, so it goes on from there.
    const int second = Open("C:\\second.txt", OF_CREATE);
    LzCopyJob other(source, second);
    ASSERT_TRUE(WaitForProgress(other, 1024 * 1024));
    LZClose(source);
    ASSERT_TRUE(other.WaitFor(5s));
    EXPECT_EQ(other.Result(), LZERROR_BADINHANDLE);
    LZClose(second);
    EXPECT_FALSE(fs::exists(C("second.txt")));
}

TEST_F(LzCopyJobTest, HandleInUseByAJobIsRefusedToAnotherCopy) {
    WriteLongSzdd(D("feed.xx_"));
    WriteHostFile(D("small.txt"), "small");
    const int source = Open("D:\\feed.xx_", OF_READ);
    const int destination = Open("C:\\dest.txt", OF_CREATE);
    const int small = Open("D:\\small.txt", OF_READ);
    const int other = Open("C:\\other.txt", OF_CREATE);
    LzCopyJob job(source, destination);
    // One byte written proves that the job has taken both handles; before that, the LZCopy calls
    // below could get them first.
    ASSERT_TRUE(WaitForProgress(job, 1));
    EXPECT_EQ(LZCopy(source, other), LZERROR_BADINHANDLE);
    EXPECT_EQ(LZCopy(small, destination), LZERROR_BADOUTHANDLE);
    // The refusals above cost the free handles nothing: small and other each took part in one, and
    // still copy the 5 bytes of "small".
    EXPECT_EQ(LZCopy(small, other), 5);
    LZClose(small);
    LZClose(other);
    // Closing the handles is what ends the job within the 5 s; its copy would otherwise run much
    // longer.
    LZClose(source);
    LZClose(destination);
    ASSERT_TRUE(job.WaitFor(5s));
    EXPECT_EQ(ReadHostFile(C("other.txt")), "small");
    EXPECT_FALSE(fs::exists(C("dest.txt")));
}

}  // namespace
}  // namespace platform::lz::test
