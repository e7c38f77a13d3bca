// A serial worker in a forked child: the level bot snapshots a running game by fork(), and the
// child has no worker thread, so a job posted there must still run (a headless run posts and then
// waits idle, which would wait for ever).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/serial_worker.h"

namespace {

TEST(serial_worker, a_forked_child_runs_its_jobs_in_order_without_the_thread) {
    for (auto policy : {vb::serial_worker::on_shutdown::drop_queued, vb::serial_worker::on_shutdown::finish_queued}) {
        vb::serial_worker w(policy);
        int before = 0;
        w.post([&] { before = 1; });
        w.wait_idle();
        ASSERT_EQ(before, 1);
        int fd[2];
        ASSERT_EQ(pipe(fd), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fd[0]);
            alarm(20);  // a child stuck in wait_idle dies instead of hanging the suite
            char order[3] = {0, 0, 0};
            int k = 0;
            w.post([&] { order[k++] = 'a'; });
            w.post([&] { order[k++] = 'b'; });
            w.wait_idle();
            order[2] = static_cast<char>('0' + k);
            ssize_t n = write(fd[1], order, sizeof order);
            _exit(n == sizeof order ? 0 : 1);
        }
        close(fd[1]);
        char got[3] = {0, 0, 0};
        ssize_t n = read(fd[0], got, sizeof got);
        close(fd[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << "the child died by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        ASSERT_EQ(n, 3);
        EXPECT_EQ(std::string(got, 3), "ab2");
        // The parent's own worker goes on as before.
        w.post([&] { before = 2; });
        w.wait_idle();
        EXPECT_EQ(before, 2);
    }
}

}  // namespace
