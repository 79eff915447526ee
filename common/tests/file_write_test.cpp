// Writing every byte through a descriptor, and replacing a file all or nothing.
#include "util/replace_file.h"
#include "util/write_all.h"

#include "files.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using test_support::read_file;

// Directory order is unspecified, which is why the callers only compare against a single name.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
}

// Keeps only the permission bits. A failed stat yields 0, so a missing file also fails the mode
// check.
mode_t mode_of(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

// A directory of its own for each test, removed afterwards.
class ScratchDir : public testing::Test {
  protected:
    // Must be declared before dir_, since members are initialised in declaration order and dir_
    // reads scratch_.
    test_support::TempDir scratch_{"brasswick_file_write"};
    const fs::path dir_ = scratch_.path();
};

// ---- write_all -------------------------------------------------------------

void ignore_signal(int) {}

// While it lives, SIGUSR1 interrupts a blocked write(2) instead of being
// restarted, so the write returns early or fails with EINTR.
class InterruptingSignal {
  public:
    InterruptingSignal() {
        struct sigaction action {};
        action.sa_handler = ignore_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART
        ::sigaction(SIGUSR1, &action, &old_);
    }
    // Puts back whatever handler was installed before, so later tests see the usual SIGUSR1
    // behaviour.
    ~InterruptingSignal() { ::sigaction(SIGUSR1, &old_, nullptr); }
    InterruptingSignal(const InterruptingSignal&) = delete;
    InterruptingSignal& operator=(const InterruptingSignal&) = delete;

  private:
    struct sigaction old_ {};
};

// One writer thread pushes 1 MiB into a pipe nobody reads yet, while the main thread signals it.
// write_all must resume after every short or interrupted write.
TEST(WriteAll, PipeGetsEveryByteInOrderThroughShortAndInterruptedWrites) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Far more than a pipe holds: the writer blocks again and again until read.
    std::string sent(1 << 20, '\0');
    // Each byte depends on its position, so dropped, repeated or reordered chunks change the
    // received text.
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 251);

    // Installed before the thread starts, so no signal can arrive under the default action, which
    // would end the process.
    InterruptingSignal interrupting;
    // Empty until the writer finishes, so the test can tell a result apart from a thread that
    // never returned.
    std::optional<std::error_code> result;
    std::thread writer([&] {
        // Closing the write end is what lets the reader's loop end: read returns 0 only once no
        // writer remains.
        result = common::write_all(ends[1], sent);
        ::close(ends[1]);
    });
    // Nothing is read yet, so the writer sits in write(2) with a full pipe:
    // each signal cuts a write short or makes it fail with EINTR.
    for (int i = 0; i < 20; ++i) {
        // The pauses give the writer time to fill the pipe and block, so the signal lands inside
        // write(2).
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ::pthread_kill(writer.native_handle(), SIGUSR1);
    }
    std::string received;
    char buffer[4096];
    ssize_t n = 0;
    // Reads until end of file. EINTR is retried here as well, because the signal handler is
    // installed for the whole process.
    while ((n = ::read(ends[0], buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        ASSERT_GT(n, 0) << std::strerror(errno);
        received.append(buffer, static_cast<std::size_t>(n));
    }
    // Joined only after everything is read. Joining first would deadlock, since the writer stays
    // blocked on the full pipe.
    writer.join();
    ::close(ends[0]);

    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result) << result->message();
    ASSERT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent) << "the bytes arrived changed or out of order";
}

TEST(WriteAll, FailureIsReported) {
    // A descriptor open only for reading makes write(2) fail with EBADF.
    const int read_only = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(read_only, 0);
    EXPECT_EQ(common::write_all(read_only, "text"), std::errc::bad_file_descriptor);
    // An empty span never enters the loop, so no write is made and no error is returned.
    EXPECT_FALSE(common::write_all(read_only, "")) << "nothing to write is no failure";
    ::close(read_only);
}

// ---- replace_file --------------------------------------------------------------

using ReplaceFile = ScratchDir;

TEST_F(ReplaceFile, LeavesExactlyTheNewBytesWithTheGivenModeAndNothingElse) {
    struct Case {
        const char* what;
        std::optional<std::string> before;  // the file's content before, if there is one
        std::string bytes;
        mode_t mode;
        mode_t umask;
    };
    // The old file is made fully open (all permission bits) before each case, so a matching mode
    // proves the new file did not inherit it. The umask rows show the mode is applied exactly.
    const Case cases[] = {
        {"new file", std::nullopt, "63444\n", 0644, 022},
        {"longer file replaced by a shorter one", std::string(10'000, 'x'), "short", 0600, 022},
        {"replaced by nothing", "old", "", 0644, 022},
        {"binary bytes", std::nullopt, std::string("\0\xff\n\0", 4), 0600, 022},
        {"the umask does not narrow the mode", "old", "new", 0644, 077},
        {"nor widen it", std::nullopt, "secret", 0600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = dir_ / "file";
        // Each case starts from a known state, with no file left over from the previous row.
        fs::remove(path);
        if (c.before) {
            std::ofstream(path, std::ios::binary) << *c.before;
            fs::permissions(path, fs::perms::all);
        }
        // The umask is process-wide, so it is set only around the call and restored right after.
        const mode_t old_umask = ::umask(c.umask);
        const std::error_code failure = common::replace_file(path, c.bytes, c.mode);
        ::umask(old_umask);

        EXPECT_FALSE(failure) << failure.message();
        EXPECT_EQ(read_file(path), c.bytes);
        EXPECT_EQ(mode_of(path), c.mode) << std::oct << mode_of(path);
        // The temporary file made next to the target must be gone, having been renamed over it.
        EXPECT_EQ(names_in(dir_), std::vector<std::string>{"file"}) << "a temporary file is left";
    }
}

TEST_F(ReplaceFile, FailureKeepsWhatWasThereAndLeavesNoTemporaryFile) {
    struct Case {
        const char* what;
        fs::path path;
        std::errc error;
    };
    // A non-empty directory sits where the file would go. The rename onto it fails, and the check
    // on "inside" shows it was left untouched.
    fs::create_directories(dir_ / "taken" / "inside");
    const Case cases[] = {
        {"a directory in the file's place", dir_ / "taken", std::errc::is_a_directory},
        {"no such directory", dir_ / "missing" / "file", std::errc::no_such_file_or_directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(common::replace_file(c.path, "bytes", 0644), c.error);
        // Failure must remove the temporary file, leaving only the pre-existing directory.
        EXPECT_EQ(names_in(dir_), std::vector<std::string>{"taken"});
        EXPECT_TRUE(fs::is_directory(dir_ / "taken" / "inside"));
    }
}

// Two threads replace the same file 25 times each, with texts of different lengths. Each run uses
// its own temporary name, so the survivor must be one text whole.
TEST_F(ReplaceFile, WritersAtOnceNeverMixTheirBytes) {
    const fs::path path = dir_ / "file";
    const std::string texts[] = {std::string(100'000, 'a'), std::string(50'000, 'b')};
    std::vector<std::error_code> failures[2];
    {
        // The jthreads join when this block ends, so the failures are only read after both writers
        // are done.
        std::jthread writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w] = std::jthread([&, w] {
                // Each thread appends only to its own vector, so no lock is needed.
                for (int i = 0; i < 25; ++i) failures[w].push_back(common::replace_file(path, texts[w], 0644));
            });
        }
    }
    for (const auto& of_one : failures)
        for (const std::error_code& failure : of_one) EXPECT_FALSE(failure) << failure.message();
    const std::string last = read_file(path);
    EXPECT_TRUE(last == texts[0] || last == texts[1]) << "mixed: " << last.size() << " bytes";
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"file"});
}

// A bare name has an empty parent path, and replace_file then flushes "." instead.
TEST_F(ReplaceFile, NameWithoutADirectoryIsReplacedInTheWorkingDirectory) {
    // The client keeps its files beside itself under bare names.
    const fs::path before = fs::current_path();
    // The working directory is process-wide, so it is changed only around the call and restored
    // before any check can fail.
    fs::current_path(dir_);
    const std::error_code failure = common::replace_file("cfg", "{}", 0600);
    fs::current_path(before);
    EXPECT_FALSE(failure) << failure.message();
    EXPECT_EQ(read_file(dir_ / "cfg"), "{}");
}

}  // namespace
