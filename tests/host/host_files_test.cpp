// The host's process set-up for the song files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

// A save past the file-size limit fails and the program goes on: the signal
// that would end it is ignored from the start.
TEST(HostFiles, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProgram) {
  std::string path = std::string(testing::TempDir()) + "/sontrix_" + std::to_string(getpid()) + "_limit.mid";
  pid_t pid = fork();
  if (pid == 0) {
    alarm(10);
    std::signal(SIGXFSZ, SIG_DFL);
    hostInitProcess();
    struct rlimit small = {100, 100};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(2);
    uint8_t song[1000] = {};
    _exit(fileReplaceContents(path.c_str(), song, sizeof song) ? 3 : 0);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(access(path.c_str(), F_OK), 0);  // nothing left behind
}

}  // namespace
